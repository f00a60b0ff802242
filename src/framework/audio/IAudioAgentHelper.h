#pragma once

#include "framework/asset/AssetHandle.h"
#include "framework/audio/PlayAudioParam.h"

namespace Framework::Audio {

// One playback slot on the engine side. It owns the clip handle it plays and
// releases it when the sound stops, ends or is replaced.
class IAudioAgentHelper {
public:
    virtual ~IAudioAgentHelper() = default;

    // Playing and not paused.
    virtual bool IsPlaying() const = 0;
    // Seconds; 0 without a clip.
    virtual float Length() const = 0;
    virtual float Time() const = 0;
    virtual void SetTime(float time) = 0;
    virtual bool Mute() const = 0;
    virtual void SetMute(bool mute) = 0;
    virtual bool Loop() const = 0;
    virtual void SetLoop(bool loop) = 0;
    virtual float Volume() const = 0;
    virtual void SetVolume(float volume) = 0;
    virtual float MaxDistance() const = 0;
    virtual void SetMaxDistance(float maxDistance) = 0;
    // Its source is playing, paused or not.
    virtual bool InUsing() const = 0;
    // Reads `playAudioParam` only during the call.
    virtual void Play(Asset::AssetHandle* assetHandle, const PlayAudioParam& playAudioParam) = 0;
    virtual void Stop(float fadeOutSeconds) = 0;
    virtual void Pause(float fadeOutSeconds) = 0;
    virtual void Resume(float fadeInSeconds) = 0;
    virtual void Destroy() = 0;
    virtual bool IsPlayingSameClip(Asset::AssetHandle* assetHandle) const = 0;
};

}  // namespace Framework::Audio
