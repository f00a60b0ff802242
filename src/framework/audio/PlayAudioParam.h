#pragma once

#include "framework/base/Object.h"
#include "framework/base/Reference.h"

namespace Framework::Audio {

// How one sound starts. Pooled; a record passed to a play request belongs to
// the audio manager from then on.
class PlayAudioParam final : public IReference {
public:
    static PlayAudioParam* Create();
    static void Release(PlayAudioParam* param);

    float Time = 0;
    bool MuteInSoundGroup = false;
    bool Loop = false;
    float VolumeInSoundGroup = 1;
    float FadeInSeconds = 0;
    float MaxDistance = 100;
    bool Is3DSound = false;
    // The scene transform a positional sound follows; read only while the
    // sound starts.
    Object* Target = nullptr;
    // An agent that already plays the same clip lets it run on.
    bool NoRestart = false;

    void Clear() override;
};

}  // namespace Framework::Audio
