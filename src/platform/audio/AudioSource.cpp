/*
 * Moves a play position forward frame by frame. Playing and paused are separate flags: Pause
 * leaves the playing flag set, so UnPause resumes at the same position, while Stop clears both and
 * rewinds.
 */
#include "platform/audio/AudioSource.h"

#include "platform/engine/Time.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Engine {

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
    // Setting the same clip again leaves its playback undisturbed.
    if (clip == mClip) return;
    Stop();
    mClip = std::move(clip);
}

void AudioSource::Play() {
    if (!mClip) return;
    mPlaying = true;
    mPaused = false;
}

void AudioSource::Stop() {
    mPlaying = false;
    mPaused = false;
    mTime = 0;
}

void AudioSource::Pause() {
    if (mPlaying) mPaused = true;
}

void AudioSource::UnPause() { mPaused = false; }

void AudioSource::SetTime(float seconds) {
    const float length = mClip ? mClip->Length() : 0.0f;
    mTime = std::clamp(seconds, 0.0f, length);
}

void AudioSource::SetVolume(float volume) noexcept { mVolume = std::clamp(volume, 0.0f, 1.0f); }

void AudioSource::SetSpatialBlend(float blend) noexcept { mSpatialBlend = std::clamp(blend, 0.0f, 1.0f); }

void AudioSource::Awake() {
    if (mPlayOnAwake) Play();
}

void AudioSource::Update() {
    if (!IsPlaying()) return;
    const float length = mClip->Length();
    mTime += Time::UnscaledDeltaTime();
    if (mTime < length) return;
    if (mLoop && length > 0) {
        // The overshoot is kept: 2.5 s in a 2 s clip goes on at 0.5 s. A looping clip of length 0
        // stops instead, as fmod by zero gives NaN.
        mTime = std::fmod(mTime, length);
    } else {
        Stop();
    }
}

}  // namespace Engine
