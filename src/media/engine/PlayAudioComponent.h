#pragma once

#include "media/engine/SoundPlayerBase.h"

#include <string_view>

namespace EngineFramework {

// Plays a configured sound from a scene object ("EngineFramework.PlayAudio";
// the C++ name differs from IAudioManager::PlayAudio).
class PlayAudioComponent final : public SoundPlayerBase {
public:
    void Play();
    void Play(std::string_view assetName);
    void Play(std::string_view packageName, std::string_view assetName);

    bool mIsReplace = false;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    bool Check();
    void PlayConfigured();
};

}  // namespace EngineFramework
