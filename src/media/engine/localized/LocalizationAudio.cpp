#include "media/engine/localized/LocalizationAudio.h"

#include "engine/loaders/HeldAsset.h"
#include "framework/audio/PlayAudioParam.h"
#include "framework/module/FrameworkManager.h"
#include "platform/engine/object/SceneObject.h"

namespace EngineFramework {

using Framework::FrameworkManager;

void LocalizationAudio::Awake() {
    mInited = true;
    mAudioId = -1;
    if (mIs3DSound && !mTarget) mTarget = &GetSceneObject().GetTransform();
    mAudioManager = FrameworkManager::GetManager<Framework::Audio::IAudioManager>();
    mFollower.Subscribe(Framework::Event::EventHandler::Bind<&LocalizationAudio::OnLanguageChanged>(this));
    mLocalizationManager = FrameworkManager::GetManager<Framework::Localization::ILocalizationManager>();
    mAssetManager = FrameworkManager::GetManager<Framework::Asset::IAssetManager>();
    if (!mAutoPlay || mAssetName.empty()) return;
    if (ResolvePackage(mAssetName) && !mAudioGroup.empty()) Play();
}

bool LocalizationAudio::ResolvePackage(std::string_view assetName) {
    // After shutdown the managers fetched on waking are gone.
    if (!FrameworkManager::IsValid()) return false;
    if (!mPackageName.empty()) return true;
    const auto localized = LanguageFollower::PerLanguage(mLocalizationManager, assetName);
    if (!localized) return false;
    mPackageName = RequireAssetManager(mAssetManager).GetPackageName(*localized);
    return !mPackageName.empty();
}

void LocalizationAudio::Play() {
    if (!mInited || mAssetName.empty()) return;
    if (ResolvePackage(mAssetName)) StartSound();
}

void LocalizationAudio::Play(std::string_view assetName) {
    if (!mInited || assetName.empty()) return;
    if (!ResolvePackage(assetName)) return;
    mAssetName = assetName;
    StartSound();
}

void LocalizationAudio::Play(std::string_view packageName, std::string_view assetName) {
    if (!mInited || packageName.empty() || assetName.empty() || !FrameworkManager::IsValid()) return;
    mPackageName = packageName;
    mAssetName = assetName;
    StartSound();
}

void LocalizationAudio::StartSound() {
    Stop(0);
    const auto localized = LanguageFollower::PerLanguage(mLocalizationManager, mAssetName);
    if (mAudioManager == nullptr || !localized) return;
    auto* param = Framework::Audio::PlayAudioParam::Create();
    param->Loop = mLoop;
    param->VolumeInSoundGroup = mVolumeInSoundGroup;
    param->FadeInSeconds = mFadeInSeconds;
    param->MaxDistance = mMaxDistance;
    param->Is3DSound = mIs3DSound;
    param->Target = mTarget.Get();
    mAudioId = mAudioManager->PlayAudio(mPackageName, *localized, mAudioGroup, param);
}

void LocalizationAudio::Stop(int fadeOutSeconds) {
    if (!mInited || mAudioId < 0 || !FrameworkManager::IsValid()) return;
    if (mAudioManager != nullptr) mAudioManager->StopAudio(mAudioId, static_cast<float>(fadeOutSeconds));
    mAudioId = -1;
}

void LocalizationAudio::OnLanguageChanged(Framework::Object*, Framework::Event::IEventArgs&) {
    if (mAudioId < 0) return;
    if (mAudioManager != nullptr && mAudioManager->IsPlaying(mAudioId)) {
        Stop(0);
        Play();
    } else {
        mAudioId = -1;
    }
}

void LocalizationAudio::OnDisable() { Stop(0); }

void LocalizationAudio::OnDestroy() {
    mFollower.Unsubscribe();
    Stop(0);
    mAudioManager = nullptr;
    mAssetManager = nullptr;
    mLocalizationManager = nullptr;
}

}  // namespace EngineFramework
