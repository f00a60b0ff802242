#pragma once

#include "framework/asset/IAssetManager.h"
#include "framework/audio/IAudioManager.h"
#include "framework/base/Type.h"
#include "platform/engine/object/Behaviour.h"
#include "platform/engine/object/EngineObject.h"
#include "platform/engine/object/Transform.h"

#include <string>
#include <string_view>

namespace EngineFramework {

// What the sound-playing components share: the authored sound settings, the
// id of the sound playing and its stopping. Managers are looked up on each
// use: a kept pointer would dangle once the registry shut down.
class SoundPlayerBase : public Engine::Behaviour {
public:
    void Stop(int fadeOutSeconds = 0);

    bool AutoPlay() const noexcept { return mAutoPlay; }
    void SetAutoPlay(bool value) noexcept { mAutoPlay = value; }
    const std::string& AudioGroup() const noexcept { return mAudioGroup; }
    void SetAudioGroup(std::string value) { mAudioGroup = std::move(value); }
    bool Loop() const noexcept { return mLoop; }
    void SetLoop(bool value) noexcept { mLoop = value; }
    float VolumeInSoundGroup() const noexcept { return mVolumeInSoundGroup; }
    void SetVolumeInSoundGroup(float value) noexcept { mVolumeInSoundGroup = value; }
    float FadeInSeconds() const noexcept { return mFadeInSeconds; }
    void SetFadeInSeconds(float value) noexcept { mFadeInSeconds = value; }
    float MaxDistance() const noexcept { return mMaxDistance; }
    void SetMaxDistance(float value) noexcept { mMaxDistance = value; }
    bool Is3DSound() const noexcept { return mIs3DSound; }
    void SetIs3DSound(bool value) noexcept { mIs3DSound = value; }
    Engine::Transform* Target() const noexcept { return mTarget.Get(); }
    void SetTarget(Engine::Transform* value) noexcept { mTarget = value; }
    int AudioId() const noexcept { return mAudioId; }

    static Framework::Audio::IAudioManager* AudioManager();

    // Adds the authored settings, under their scene-file names, to the
    // record of a component derived from this.
    static Framework::Type& AddSoundFields(Framework::Type& type);

    bool mAutoPlay = false;
    std::string mPackageName;
    std::string mAssetName;
    std::string mAudioGroup;
    bool mLoop = false;
    float mVolumeInSoundGroup = 1;
    float mFadeInSeconds = 0;
    bool mIs3DSound = false;
    Engine::WeakRef<Engine::Transform> mTarget;
    float mMaxDistance = 0;

protected:
    static Framework::Asset::IAssetManager* AssetManager();

    // Marks the component awake with no sound; a 3D sound without a target
    // follows its own object.
    void WakeSound();
    bool IsAwake() const noexcept { return mInited; }
    // Plays `assetName` of the configured package with the configured
    // settings; nothing, the id untouched, without an audio manager.
    void PlaySound(std::string_view assetName);
    void ForgetSound() noexcept { mAudioId = -1; }

    void OnDisable() override;

private:
    int mAudioId = -1;
    bool mInited = false;
};

}  // namespace EngineFramework
