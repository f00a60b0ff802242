#pragma once

#include "framework/asset/IAssetManager.h"
#include "framework/audio/IAudioHelper.h"
#include "framework/base/Object.h"

namespace EngineFramework {

// Loads clips through the asset manager, which exists when it is made.
class DefaultAudioHelper final : public Framework::Object, public Framework::Audio::IAudioHelper {
public:
    DefaultAudioHelper();

    Framework::Asset::AssetHandle* LoadAudioAsset(std::string_view packageName, std::string_view assetName,
                                                  Framework::SharedObject userData) override;

private:
    Framework::Asset::IAssetManager* mAssetManager;
};

}  // namespace EngineFramework
