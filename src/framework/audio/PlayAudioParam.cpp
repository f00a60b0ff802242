/*
 * Moves play parameters in and out of the reference pool and defines their reset state.
 */
#include "framework/audio/PlayAudioParam.h"

#include "framework/reference/ReferencePool.h"

namespace Framework::Audio {

PlayAudioParam* PlayAudioParam::Create() { return ReferencePool::Acquire<PlayAudioParam>(); }

void PlayAudioParam::Release(PlayAudioParam* param) { ReferencePool::Release(param); }

// These values repeat the member initializers in the class; change both together, or a cleared
// record differs from a new one.
void PlayAudioParam::Clear() {
    Time = 0;
    MuteInSoundGroup = false;
    Loop = false;
    VolumeInSoundGroup = 1;
    FadeInSeconds = 0;
    MaxDistance = 100;
    Is3DSound = false;
    Target = nullptr;
    NoRestart = false;
}

}  // namespace Framework::Audio
