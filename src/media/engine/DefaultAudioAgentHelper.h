#pragma once

#include "media/engine/AudioAgentHelperBase.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/object/EngineObject.h"
#include "platform/engine/object/Transform.h"
#include "platform/engine/routine/RoutineHandle.h"

#include <vector>

namespace EngineFramework {

// Plays clips on the audio source of its object, with fades on the end of
// the frame. It owns the clip handle it plays and releases it when the
// sound stops, ends, is replaced by another handle, or it is destroyed. Its
// object sleeps (inactive) while it plays nothing.
class DefaultAudioAgentHelper final : public AudioAgentHelperBase {
public:
    using AssetHandle = Framework::Asset::AssetHandle;
    using PlayAudioParam = Framework::Audio::PlayAudioParam;

    bool IsPlaying() const override;
    float Length() const override;
    float Time() const override;
    void SetTime(float time) override;
    bool Mute() const override;
    void SetMute(bool mute) override;
    bool Loop() const override;
    void SetLoop(bool loop) override;
    float Volume() const override;
    void SetVolume(float volume) override;
    float MaxDistance() const override;
    void SetMaxDistance(float maxDistance) override;
    bool InUsing() const override;
    void Play(AssetHandle* assetHandle, const PlayAudioParam& playAudioParam) override;
    void Stop(float fadeOutSeconds) override;
    void Pause(float fadeOutSeconds) override;
    void Resume(float fadeInSeconds) override;
    void Destroy() override;
    bool IsPlayingSameClip(AssetHandle* assetHandle) const override;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;

private:
    Engine::Routine Fade(float volume, float duration, bool stopAfter, bool pauseAfter);
    void StartFade(float volume, float duration, bool stopAfter, bool pauseAfter);
    void StopFades();
    void FinishStop();
    void ReleaseHandle();
    bool CanFade(float seconds) const;

    Engine::AudioSource* mAudioSource = nullptr;
    AssetHandle* mAssetHandle = nullptr;
    float mVolume = 1;
    bool mApplicationPauseFlag = false;
    bool mPaused = false;
    bool mIs3DSound = false;
    Engine::WeakRef<Engine::Transform> mTarget;
    std::vector<Engine::RoutineHandle> mFades;
};

}  // namespace EngineFramework
