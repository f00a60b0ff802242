#pragma once

#include "platform/audio/AudioClip.h"
#include "platform/engine/object/Behaviour.h"

#include <memory>

namespace Engine {

// Plays one clip on a virtual clock: while playing and not paused, the
// position advances by each frame's unscaled time; a clip that does not
// loop stops at its end, one that loops wraps. Main thread.
class AudioSource final : public Behaviour {
public:
    const std::shared_ptr<AudioClip>& Clip() const noexcept { return mClip; }
    // A new clip stops the one playing.
    void SetClip(std::shared_ptr<AudioClip> clip);

    // From the current position; nothing without a clip.
    void Play();
    // Back to the start.
    void Stop();
    void Pause();
    void UnPause();
    // Playing and not paused.
    bool IsPlaying() const noexcept { return mPlaying && !mPaused; }

    // Seconds into the clip, kept within its length.
    float Time() const noexcept { return mTime; }
    void SetTime(float seconds);
    bool Mute() const noexcept { return mMute; }
    void SetMute(bool mute) noexcept { mMute = mute; }
    bool Loop() const noexcept { return mLoop; }
    void SetLoop(bool loop) noexcept { mLoop = loop; }
    // 0 to 1.
    float Volume() const noexcept { return mVolume; }
    void SetVolume(float volume) noexcept;
    float MaxDistance() const noexcept { return mMaxDistance; }
    void SetMaxDistance(float distance) noexcept { mMaxDistance = distance; }
    // 0 flat, 1 fully positional.
    float SpatialBlend() const noexcept { return mSpatialBlend; }
    void SetSpatialBlend(float blend) noexcept;
    // Starts the clip when the component wakes.
    bool PlayOnAwake() const noexcept { return mPlayOnAwake; }
    void SetPlayOnAwake(bool play) noexcept { mPlayOnAwake = play; }

protected:
    void Awake() override;
    void Update() override;

private:
    std::shared_ptr<AudioClip> mClip;
    bool mPlaying = false;
    bool mPaused = false;
    float mTime = 0;
    bool mMute = false;
    bool mLoop = false;
    float mVolume = 1;
    float mMaxDistance = 500;
    float mSpatialBlend = 0;
    bool mPlayOnAwake = true;
};

}  // namespace Engine
