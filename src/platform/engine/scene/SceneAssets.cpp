/*
 * Loads the assets that a scene file refers to and keeps their handles until the owning
 * SceneAssets is destroyed. A Reading names the SceneAssets in use on the current thread, which
 * Current returns to code running deeper in the read. Load checks the reference, loads
 * synchronously and stores the handle only when the object has the wanted type; each failure it
 * detects becomes a FormatException.
 */
#include "platform/engine/scene/SceneAssets.h"

#include "framework/asset/IAssetHandle.h"
#include "framework/asset/IAssetManager.h"
#include "framework/base/Exceptions.h"
#include "framework/module/FrameworkManager.h"

#include <fmt/format.h>

#include <string>

namespace Engine {

namespace {

thread_local SceneAssets* tCurrent = nullptr;

// An empty result can only mean that an optional key is absent, since a key that is present with
// an empty text or another type is refused.
std::string Text(const nlohmann::json& reference, const char* key, bool required) {
    auto it = reference.find(key);
    if (it == reference.end()) {
        if (required) throw Framework::FormatException(fmt::format("an asset reference needs \"{}\"", key));
        return {};
    }
    if (!it->is_string() || it->get_ref<const std::string&>().empty()) {
        throw Framework::FormatException(fmt::format("an asset reference's \"{}\" is a text that is not empty", key));
    }
    return it->get<std::string>();
}

}  // namespace

SceneAssets::~SceneAssets() {
    for (const Held& held : mHeld) Release(held);
}

void SceneAssets::Release(const Held& held) noexcept {
    // The record is checked before the handle is touched, because a pooled handle may already be
    // freed or serve another load.
    if (held.pooled && !held.record.IsValid()) return;
    try {
        if (held.handle->IsValid()) held.handle->Release();
    } catch (...) {
        // A release that fails leaves the handle to the asset manager's own clean-up.
    }
}

Framework::SharedObject SceneAssets::Load(const Framework::Type& type, const nlohmann::json& reference) {
    if (!reference.is_object()) {
        throw Framework::FormatException("expected an asset reference {\"package\": name, \"asset\": name}");
    }
    // Unknown keys are refused so that a misspelt one is reported: "pack" in place of "package"
    // would otherwise silently load without a package.
    for (const auto& [key, value] : reference.items()) {
        if (key != "package" && key != "asset") {
            throw Framework::FormatException(fmt::format("an asset reference has no \"{}\"", key));
        }
    }
    const std::string package = Text(reference, "package", false);
    const std::string asset = Text(reference, "asset", true);
    auto* manager = Framework::FrameworkManager::GetManager<Framework::Asset::IAssetManager>();
    if (!manager) throw Framework::FormatException(fmt::format("no asset manager loads the asset \"{}\"", asset));
    Framework::Asset::IAssetHandleBase* handle = nullptr;
    try {
        handle = package.empty() ? manager->LoadAssetSyncTyped(type, asset)
                                 : manager->LoadAssetSyncTyped(type, package, asset);
    } catch (const std::exception& e) {
        throw Framework::FormatException(fmt::format("the asset \"{}\" cannot be loaded: {}", asset, e.what()));
    }
    if (!handle) throw Framework::FormatException(fmt::format("the asset \"{}\" cannot be loaded", asset));
    // A handle without IReference has no generation to check, so it is marked as not pooled and
    // released on its own IsValid alone.
    auto* record = dynamic_cast<Framework::IReference*>(handle);
    Held held{handle, Framework::RecordHandle<Framework::IReference>(record), record != nullptr};
    std::string problem;
    // The order matters: the type can be read only once an object is known to be there.
    if (!handle->IsDone()) {
        problem = "it did not load at once";
    } else if (!handle->Error().empty()) {
        problem = handle->Error();
    } else if (!handle->LoadedObject()) {
        problem = "it loaded nothing";
    } else if (!type.IsAssignableFrom(*handle->LoadedObject().GetType())) {
        problem = fmt::format("it is a {}, not a {}", handle->LoadedObject().GetType()->FullName(), type.FullName());
    }
    if (!problem.empty()) {
        // The handle has not entered mHeld yet, so the destructor would not release it.
        Release(held);
        throw Framework::FormatException(fmt::format("the asset \"{}\" cannot be loaded: {}", asset, problem));
    }
    Framework::SharedObject object = handle->LoadedObject();
    // Each successful load adds its own entry, even for the same asset, so loads and releases stay
    // paired.
    mHeld.push_back(std::move(held));
    return object;
}

SceneAssets* SceneAssets::Current() noexcept { return tCurrent; }

// Readings nest and must end in reverse order on the thread that began them. A Reading of null
// inside another hides the outer assets, and its end brings them back.
SceneAssets::Reading::Reading(SceneAssets* assets) noexcept : mOuter(tCurrent) { tCurrent = assets; }

SceneAssets::Reading::~Reading() { tCurrent = mOuter; }

}  // namespace Engine
