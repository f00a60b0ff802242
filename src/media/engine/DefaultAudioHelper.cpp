/*
 * Starts asynchronous loads of audio clips through the asset manager and returns the handle,
 * passing the caller's user data along.
 */
#include "media/engine/DefaultAudioHelper.h"

#include "framework/base/Exceptions.h"
#include "framework/module/FrameworkManager.h"
#include "platform/audio/AudioClip.h"

#include <utility>

namespace EngineFramework {

// The manager is looked up only once, here; if it is registered later, this object still holds
// null.
DefaultAudioHelper::DefaultAudioHelper()
    : mAssetManager(Framework::FrameworkManager::GetManager<Framework::Asset::IAssetManager>()) {}

Framework::Asset::AssetHandle* DefaultAudioHelper::LoadAudioAsset(std::string_view packageName,
                                                                  std::string_view assetName,
                                                                  Framework::SharedObject userData) {
    // A missing manager surfaces at the first load, not at construction.
    if (mAssetManager == nullptr) throw Framework::FrameworkException("Asset manager is invalid.");
    return mAssetManager->LoadAssetAsync(Framework::TypeOf<Engine::AudioClip>(), packageName, assetName,
                                         std::move(userData));
}

}  // namespace EngineFramework
