#include "media/engine/PlayAudioComponent.h"

#include "framework/audio/PlayAudioParam.h"
#include "framework/module/FrameworkManager.h"
#include "platform/engine/object/SceneObject.h"

namespace EngineFramework {

using Framework::FrameworkManager;

// Looked up on each use: a kept pointer would dangle once the registry shut
// down.
Framework::Audio::IAudioManager* PlayAudioComponent::AudioManager() {
    return FrameworkManager::GetManager<Framework::Audio::IAudioManager>();
}

Framework::Asset::IAssetManager* PlayAudioComponent::AssetManager() {
    return FrameworkManager::GetManager<Framework::Asset::IAssetManager>();
}

void PlayAudioComponent::Awake() {
    mInited = true;
    mAudioId = -1;
    if (mIs3DSound && !mTarget) mTarget = &GetSceneObject().GetTransform();
    if (mAutoPlay && Check()) PlayConfigured();
}

bool PlayAudioComponent::Check() {
    if (mAssetName.empty() || mAudioGroup.empty()) return false;
    if (mPackageName.empty()) {
        if (Framework::Asset::IAssetManager* assets = AssetManager()) mPackageName = assets->GetPackageName(mAssetName);
    }
    return !mPackageName.empty();
}

void PlayAudioComponent::PlayConfigured() {
    if (mIsReplace) Stop(0);
    auto* param = Framework::Audio::PlayAudioParam::Create();
    param->Loop = mLoop;
    param->VolumeInSoundGroup = mVolumeInSoundGroup;
    param->FadeInSeconds = mFadeInSeconds;
    param->MaxDistance = mMaxDistance;
    param->Is3DSound = mIs3DSound;
    param->Target = mTarget.Get();
    Framework::Audio::IAudioManager* audio = AudioManager();
    if (audio == nullptr) {
        Framework::Audio::PlayAudioParam::Release(param);
        return;
    }
    mAudioId = audio->PlayAudio(mPackageName, mAssetName, mAudioGroup, param);
}

void PlayAudioComponent::Play() {
    if (mInited && Check()) PlayConfigured();
}

void PlayAudioComponent::Play(std::string_view assetName) {
    if (!mInited || assetName.empty()) return;
    if (mPackageName.empty()) {
        if (Framework::Asset::IAssetManager* assets = AssetManager()) mPackageName = assets->GetPackageName(assetName);
        if (mPackageName.empty()) return;
    }
    mAssetName = assetName;
    PlayConfigured();
}

void PlayAudioComponent::Play(std::string_view packageName, std::string_view assetName) {
    if (!mInited || packageName.empty() || assetName.empty()) return;
    mPackageName = packageName;
    mAssetName = assetName;
    PlayConfigured();
}

void PlayAudioComponent::Stop(int fadeOutSeconds) {
    if (!mInited || mAudioId < 0 || !FrameworkManager::IsValid()) return;
    if (Framework::Audio::IAudioManager* audio = AudioManager()) audio->StopAudio(mAudioId, static_cast<float>(fadeOutSeconds));
    mAudioId = -1;
}

void PlayAudioComponent::OnDisable() { Stop(0); }

void PlayAudioComponent::OnDestroy() {
    Stop(0);
}

}  // namespace EngineFramework
