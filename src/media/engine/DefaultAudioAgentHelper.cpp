/*
 * Drives one audio source for one agent. Play takes over an asset handle, places the sound, and
 * starts the clip with an optional fade in; Stop, Pause and Resume either act at once or leave the
 * last step to a fade routine. Each of these first cancels running fades, so two fades never work
 * on the volume together. Update follows a moving target and notices when a clip ends by itself,
 * then releases the handle and puts the object back to sleep.
 */
#include "media/engine/DefaultAudioAgentHelper.h"

#include "platform/engine/Time.h"
#include "platform/engine/object/SceneObject.h"

#include <algorithm>
#include <utility>

namespace EngineFramework {

namespace {

// Null covers both a missing handle and an asset that is not an audio clip.
const Engine::AudioClip* ClipOf(const Framework::Asset::AssetHandle* handle) {
    return handle != nullptr ? handle->GetObject().As<Engine::AudioClip>().get() : nullptr;
}

}  // namespace

void DefaultAudioAgentHelper::Awake() {
    mAudioSource = GetSceneObject().GetComponent<Engine::AudioSource>();
    if (mAudioSource != nullptr) mAudioSource->SetPlayOnAwake(false);
}

// Agents sleep until they are used.
void DefaultAudioAgentHelper::Start() { GetSceneObject().SetActive(false); }

// A pause that is still fading out counts as not playing here, although the source still sounds;
// InUsing reports the source alone and stays true until the fade is over.
bool DefaultAudioAgentHelper::IsPlaying() const { return mAudioSource->IsPlaying() && !mPaused; }

float DefaultAudioAgentHelper::Length() const {
    const auto& clip = mAudioSource->Clip();
    return clip ? clip->Length() : 0.0f;
}

float DefaultAudioAgentHelper::Time() const { return mAudioSource->Time(); }
void DefaultAudioAgentHelper::SetTime(float time) { mAudioSource->SetTime(time); }
bool DefaultAudioAgentHelper::Mute() const { return mAudioSource->Mute(); }
void DefaultAudioAgentHelper::SetMute(bool mute) { mAudioSource->SetMute(mute); }
bool DefaultAudioAgentHelper::Loop() const { return mAudioSource->Loop(); }
void DefaultAudioAgentHelper::SetLoop(bool loop) { mAudioSource->SetLoop(loop); }
float DefaultAudioAgentHelper::Volume() const { return mAudioSource->Volume(); }

void DefaultAudioAgentHelper::SetVolume(float volume) {
    // The wanted volume is kept apart from the source's, which fades change, so that Resume knows
    // what to return to.
    mVolume = volume;
    mAudioSource->SetVolume(volume);
}

float DefaultAudioAgentHelper::MaxDistance() const { return mAudioSource->MaxDistance(); }
void DefaultAudioAgentHelper::SetMaxDistance(float maxDistance) { mAudioSource->SetMaxDistance(maxDistance); }
bool DefaultAudioAgentHelper::InUsing() const { return mAudioSource->IsPlaying(); }

void DefaultAudioAgentHelper::Play(AssetHandle* assetHandle, const PlayAudioParam& playAudioParam) {
    mIs3DSound = playAudioParam.Is3DSound;
    mTarget = dynamic_cast<Engine::Transform*>(playAudioParam.Target);
    // A 3D request whose target is missing or is not an engine transform plays as a flat 2D sound.
    if (mIs3DSound && mTarget) {
        GetSceneObject().GetTransform().SetPosition(mTarget->Position());
        mAudioSource->SetSpatialBlend(1);
    } else {
        mAudioSource->SetSpatialBlend(0);
    }
    mPaused = false;
    GetSceneObject().SetActive(true);
    // A fade left from an earlier Stop would otherwise end in FinishStop and silence the new
    // sound.
    StopFades();

    // Forget the old handle as it is released, so no later path releases it again.
    if (mAssetHandle != assetHandle) ReleaseHandle();
    mAssetHandle = assetHandle;
    const Engine::AudioClip* clip = ClipOf(assetHandle);
    // Play owns the handle from here on, so one without a clip is released at once.
    if (clip == nullptr) {
        ReleaseHandle();
        return;
    }
    const auto& playing = mAudioSource->Clip();
    // Clips are compared by name, so the same clip loaded through another handle also keeps
    // playing. The new handle is already stored and is released when that sound ends.
    if (playAudioParam.NoRestart && mAudioSource->IsPlaying() && playing && playing->Name() == clip->Name()) return;

    mAudioSource->SetClip(assetHandle->GetObject().As<Engine::AudioClip>());
    mAudioSource->Play();
    if (playAudioParam.FadeInSeconds > 0) {
        const float volume = mAudioSource->Volume();
        // The fade takes its starting volume from the source, so the source has to be silent
        // before the routine begins.
        mAudioSource->SetVolume(0);
        StartFade(volume, playAudioParam.FadeInSeconds, false, false);
    }
}

bool DefaultAudioAgentHelper::CanFade(float seconds) const {
    // Seconds must be above zero because Fade divides by them. On an inactive object the callers
    // take their immediate path instead.
    return seconds > 0 && GetSceneObject().ActiveInHierarchy();
}

void DefaultAudioAgentHelper::Stop(float fadeOutSeconds) {
    mPaused = false;
    StopFades();
    if (CanFade(fadeOutSeconds)) {
        StartFade(0, fadeOutSeconds, true, false);
    } else {
        FinishStop();
    }
}

void DefaultAudioAgentHelper::Pause(float fadeOutSeconds) {
    // The flag is set before the fade ends, so Update does not take the silent source for a
    // finished clip.
    mPaused = true;
    StopFades();
    if (CanFade(fadeOutSeconds)) {
        StartFade(0, fadeOutSeconds, false, true);
    } else {
        mAudioSource->Pause();
    }
}

void DefaultAudioAgentHelper::Resume(float fadeInSeconds) {
    mPaused = false;
    StopFades();
    // The source must run again before the volume rises, or the fade in would pass unheard.
    mAudioSource->UnPause();
    if (CanFade(fadeInSeconds)) {
        mAudioSource->SetVolume(0);
        StartFade(mVolume, fadeInSeconds, false, false);
    } else {
        mAudioSource->SetVolume(mVolume);
    }
}

// Unlike FinishStop, this leaves the object's active state alone.
void DefaultAudioAgentHelper::Destroy() {
    StopFades();
    mAudioSource->Stop();
    mAudioSource->SetClip(nullptr);
    ReleaseHandle();
}

bool DefaultAudioAgentHelper::IsPlayingSameClip(AssetHandle* assetHandle) const {
    if (assetHandle == nullptr || !mAudioSource->IsPlaying() || !mAudioSource->Clip()) return false;
    const Engine::AudioClip* clip = ClipOf(assetHandle);
    return clip != nullptr && clip->Name() == mAudioSource->Clip()->Name();
}

void DefaultAudioAgentHelper::Update() {
    // While the application is paused, a source that is not playing is not treated as ended.
    if (mApplicationPauseFlag || mAssetHandle == nullptr) return;
    if (mAudioSource->IsPlaying()) {
        // The target is a weak reference and may vanish during play; the sound then stays at its
        // last position.
        if (mIs3DSound && mTarget) GetSceneObject().GetTransform().SetPosition(mTarget->Position());
    } else if (!mPaused) {
        // The clip ended.
        mAudioSource->SetClip(nullptr);
        ReleaseHandle();
        GetSceneObject().SetActive(false);
    }
}

void DefaultAudioAgentHelper::OnApplicationPause(bool paused) { mApplicationPauseFlag = paused; }

void DefaultAudioAgentHelper::FinishStop() {
    mAudioSource->Stop();
    mAudioSource->SetClip(nullptr);
    ReleaseHandle();
    GetSceneObject().SetActive(false);
}

void DefaultAudioAgentHelper::ReleaseHandle() {
    // The member is cleared before the release, so a second call finds null and does nothing.
    if (AssetHandle* handle = std::exchange(mAssetHandle, nullptr)) handle->Release();
}

void DefaultAudioAgentHelper::StartFade(float volume, float duration, bool stopAfter, bool pauseAfter) {
    mFades.push_back(StartRoutine(Fade(volume, duration, stopAfter, pauseAfter)));
}

void DefaultAudioAgentHelper::StopFades() {
    // Finished fades are not taken off the list, so it can hold handles of routines that have
    // already ended.
    for (const Engine::RoutineHandle& fade : std::exchange(mFades, {})) StopRoutine(fade);
}

// Moves the volume in a straight line from its present value to the given one, a step at the end
// of each frame. From 0.8 to 0 over 1 second with frames of 0.25 seconds, it passes 0.6, 0.4 and
// 0.2 and reaches 0.
Engine::Routine DefaultAudioAgentHelper::Fade(float volume, float duration, bool stopAfter, bool pauseAfter) {
    const float start = mAudioSource->Volume();
    float elapsed = 0;
    while (true) {
        co_await Engine::EndOfFrame();
        // The test comes before the step, so the last volume stands for one more frame before the
        // stop or pause below. The exact target is set here.
        if (elapsed >= duration) {
            mAudioSource->SetVolume(volume);
            break;
        }
        elapsed += Engine::Time::DeltaTime();
        // The clamp keeps a long frame from overshooting: 1.2 seconds of a 1 second fade count as
        // 1.
        mAudioSource->SetVolume(start + std::clamp(elapsed / duration, 0.0f, 1.0f) * (volume - start));
    }
    // Cancelling the routine earlier skips this, which is how a new Play or Resume calls off a
    // pending stop or pause.
    if (stopAfter) FinishStop();
    if (pauseAfter) mAudioSource->Pause();
}

}  // namespace EngineFramework
