/*
 * Sets up audio from the component's configured values. OnInit creates the manager, gives it a
 * clip loader made from a type name, then adds each group and after it that group's agents,
 * because AddAgent finds its group by name. Each agent lives on its own copy of the template's
 * object.
 */
#include "media/engine/AudioComponent.h"

#include "framework/audio/IAudioManager.h"
#include "framework/module/FrameworkManager.h"
#include "framework/utility/Assembly.h"
#include "platform/engine/object/SceneObject.h"
#include "platform/engine/scene/Instantiation.h"
#include "platform/engine/services/Console.h"

#include <memory>

namespace EngineFramework {

namespace {

// The named type as a clip loader; none, and a console error, otherwise.
std::shared_ptr<Framework::Audio::IAudioHelper> CreateAudioHelper(const std::string& typeName) {
    const Framework::Type* type = Framework::Utility::Assembly::GetType(typeName);
    // An unknown type name leaves the object null, and the cast below then yields null too, so
    // both failures end in the same console error.
    std::unique_ptr<Framework::Object> object = type != nullptr ? type->CreateInstance() : nullptr;
    if (auto* helper = dynamic_cast<Framework::Audio::IAudioHelper*>(object.get())) {
        const std::shared_ptr<Framework::Object> owner = std::move(object);
        // The returned pointer shares ownership of the whole object but points at its loader
        // interface, so the object is deleted through the type it was created as.
        return std::shared_ptr<Framework::Audio::IAudioHelper>(owner, helper);
    }
    Engine::Console::LogError("Audio helper type '" + typeName + "' names no audio helper.");
    return nullptr;
}

}  // namespace

void AudioComponent::OnInit() {
    auto* audioManager = Framework::FrameworkManager::CreateManager<Framework::Audio::IAudioManager>();
    if (audioManager == nullptr) return;
    // Without a loader the set-up goes on, and the groups and agents are still added.
    if (auto helper = CreateAudioHelper(mAudioHelperTypeName)) audioManager->SetAudioHelper(std::move(helper));
    for (const EngineAudioGroup& group : mAudioGroups) {
        audioManager->AddGroup(group.Name, group.Mute, group.Volume, group.allowReplaceWhenNoFreeAgent);
        // A count of zero or less adds the group without agents.
        for (std::int32_t i = 0; i < group.AgentrCount; ++i) {
            AudioAgentHelperBase* agentTemplate = group.AgentHelper.Get();
            AudioAgentHelperBase* helper = nullptr;
            if (agentTemplate != nullptr) {
                Engine::SceneObject& copy =
                    Engine::Instantiate(agentTemplate->GetSceneObject(), &GetSceneObject().GetTransform());
                helper = copy.GetComponent<AudioAgentHelperBase>();
                // The copies are numbered from zero: a group "Music" with two agents gets
                // "Music-0" and "Music-1".
                copy.SetName(group.Name + "-" + std::to_string(i));
            }
            // Without a template the helper passed here is null, still once for each configured
            // agent.
            audioManager->AddAgent(group.Name, helper);
        }
    }
}

}  // namespace EngineFramework
