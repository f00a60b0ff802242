#pragma once

#include "framework/audio/PlayAudioParam.h"

#include <string_view>

namespace Framework::Audio {

// Plays sounds in named groups. A refused request answers -1 and never
// raises. Main thread only.
class IAudioManager {
public:
    static constexpr std::string_view FullName = "Framework.Audio.IAudioManager";

    virtual ~IAudioManager() = default;

    // The serial of the play, or -1.
    virtual int PlayAudio(std::string_view packageName, std::string_view assetName, std::string_view audioGroupName,
                          PlayAudioParam* playAudioParam) = 0;
    // From the package that holds the asset.
    virtual int PlayAudio(std::string_view assetName, std::string_view audioGroupName,
                          PlayAudioParam* playAudioParam) = 0;
};

}  // namespace Framework::Audio
