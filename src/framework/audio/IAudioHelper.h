#pragma once

#include "framework/asset/AssetHandle.h"
#include "framework/base/SharedObject.h"

#include <string_view>

namespace Framework::Audio {

// Loads clips for the audio manager; the engine side implements it.
class IAudioHelper {
public:
    virtual ~IAudioHelper() = default;

    // Starts an asynchronous clip load whose handle carries `userData`.
    virtual Asset::AssetHandle* LoadAudioAsset(std::string_view packageName, std::string_view assetName,
                                               SharedObject userData) = 0;
};

}  // namespace Framework::Audio
