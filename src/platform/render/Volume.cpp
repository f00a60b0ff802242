/*
 * Blends the values of volumes into a stack per camera. Update first puts every registered
 * component back to its defaults, then walks the usable volumes from low to high priority and
 * moves the live values toward each overridden parameter. Component types must be registered
 * before an Update for it to fill them in.
 */
#include "platform/render/Volume.h"

#include "platform/engine/Engine.h"

#include <algorithm>

namespace Engine::Rendering {
namespace {

struct Volumes {
    std::map<std::type_index, std::function<std::unique_ptr<VolumeComponent>()>> factories;
    std::map<std::int32_t, std::unique_ptr<VolumeStack>> stacks;  // by camera instance id
};

Volumes& State() {
    static Volumes volumes;
    return volumes;
}

}  // namespace

void VolumeManager::RegisterFactory(std::type_index type, std::function<std::unique_ptr<VolumeComponent>()> factory) {
    State().factories.insert_or_assign(type, std::move(factory));
}

VolumeStack& VolumeManager::StackFor(const Camera& camera) {
    // The map holds pointers, so a returned stack keeps its address while others are added, until
    // Reset destroys it.
    auto& slot = State().stacks[camera.InstanceId()];
    if (!slot) slot = std::make_unique<VolumeStack>();
    return *slot;
}

void VolumeManager::Update(VolumeStack& stack) {
    for (const auto& [type, factory] : State().factories) {
        auto& entry = stack.mEntries[type];
        // Both instances are made once per stack and type, so component pointers taken from the
        // stack survive later updates. The defaults instance is never blended into.
        if (!entry.live) {
            entry.defaults = factory();
            entry.live = factory();
        }
        const auto& defaults = entry.defaults->parameters();
        const auto& live = entry.live->parameters();
        for (std::size_t i = 0; i < live.size(); ++i) {
            // Parameters are paired by index, which works because both instances come from the
            // same factory and list them in the same order.
            live[i]->SetValueFrom(*defaults[i]);
            live[i]->overrideState = false;
        }
    }
    std::vector<Volume*> volumes;
    for (Volume* volume : FindComponents<Volume>()) {
        if (volume->Enabled() && volume->SharedProfile() && volume->Weight() > 0) volumes.push_back(volume);
    }
    // Stable, so volumes of equal priority keep the order in which they were found.
    std::stable_sort(volumes.begin(), volumes.end(),
                     [](const Volume* a, const Volume* b) { return a->Priority() < b->Priority(); });
    for (const Volume* volume : volumes) {
        const float weight = std::min(volume->Weight(), 1.0f);
        for (const auto& component : volume->SharedProfile()->components()) {
            if (!component->active) continue;
            // typeid on a reference to a polymorphic object gives its derived type, the key used
            // at registration.
            const VolumeComponent& authored = *component;
            auto it = stack.mEntries.find(std::type_index(typeid(authored)));
            if (it == stack.mEntries.end()) continue;
            const auto& from = component->parameters();
            const auto& live = it->second.live->parameters();
            for (std::size_t i = 0; i < live.size() && i < from.size(); ++i) {
                if (!from[i]->overrideState) continue;
                // Each blend starts from the result so far: a default of 0, then 1 at weight 1,
                // then 0 at weight 0.5 ends at 0.5.
                live[i]->Interp(*from[i], weight);
                live[i]->overrideState = true;
            }
        }
    }
}

void VolumeManager::Reset() { State().stacks.clear(); }

}  // namespace Engine::Rendering
