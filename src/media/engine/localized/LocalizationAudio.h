#pragma once

#include "framework/asset/IAssetManager.h"
#include "framework/audio/IAudioManager.h"
#include "media/engine/localized/LanguageFollower.h"
#include "media/localization/ILocalizationManager.h"
#include "platform/engine/object/Behaviour.h"
#include "platform/engine/object/EngineObject.h"
#include "platform/engine/object/Transform.h"

#include <string>
#include <string_view>

namespace EngineFramework {

// Plays the current language's form of a sound; a sound still playing at a
// language change starts again in the new language.
class LocalizationAudio final : public Engine::Behaviour {
public:
    // Nothing before waking.
    void Play();
    void Play(std::string_view assetName);
    void Play(std::string_view packageName, std::string_view assetName);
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
    bool Is3DSound() const noexcept { return mIs3DSound; }
    void SetIs3DSound(bool value) noexcept { mIs3DSound = value; }
    Engine::Transform* Target() const noexcept { return mTarget.Get(); }
    void SetTarget(Engine::Transform* value) noexcept { mTarget = value; }
    float MaxDistance() const noexcept { return mMaxDistance; }
    void SetMaxDistance(float value) noexcept { mMaxDistance = value; }
    int AudioId() const noexcept { return mAudioId; }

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
    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    // False when no package holds the asset's current form.
    bool ResolvePackage(std::string_view assetName);
    void StartSound();
    void OnLanguageChanged(Framework::Object*, Framework::Event::IEventArgs&);

    Framework::Audio::IAudioManager* mAudioManager = nullptr;
    Framework::Localization::ILocalizationManager* mLocalizationManager = nullptr;
    Framework::Asset::IAssetManager* mAssetManager = nullptr;
    LanguageFollower mFollower;
    int mAudioId = -1;
    bool mInited = false;
};

}  // namespace EngineFramework
