/*
 * Holds the playback core that the sound components build on: settings are copied into a parameter
 * record, the audio manager starts the sound, and the returned id is kept for stopping it.
 * WakeSound must run first, since Stop does nothing until then. A negative id means that no sound
 * is tracked.
 */
#include "media/engine/SoundPlayerBase.h"

#include "framework/audio/PlayAudioParam.h"
#include "framework/module/FrameworkManager.h"
#include "platform/engine/object/SceneObject.h"
#include "platform/engine/scene/Field.h"

namespace EngineFramework {

using Framework::FrameworkManager;

Framework::Audio::IAudioManager* SoundPlayerBase::AudioManager() {
    return FrameworkManager::GetManager<Framework::Audio::IAudioManager>();
}

Framework::Asset::IAssetManager* SoundPlayerBase::AssetManager() {
    return FrameworkManager::GetManager<Framework::Asset::IAssetManager>();
}

Framework::Type& SoundPlayerBase::AddSoundFields(Framework::Type& type) {
    // AddField returns the record, so a derived component can chain its own fields after these.
    return type.AddField(Engine::Field<&SoundPlayerBase::mAutoPlay>("mAutoPlay"))
        .AddField(Engine::Field<&SoundPlayerBase::mPackageName>("mPackageName"))
        .AddField(Engine::Field<&SoundPlayerBase::mAssetName>("mAssetName"))
        .AddField(Engine::Field<&SoundPlayerBase::mAudioGroup>("mAudioGroup"))
        .AddField(Engine::Field<&SoundPlayerBase::mLoop>("mLoop"))
        .AddField(Engine::Field<&SoundPlayerBase::mVolumeInSoundGroup>("mVolumeInSoundGroup"))
        .AddField(Engine::Field<&SoundPlayerBase::mFadeInSeconds>("mFadeInSeconds"))
        .AddField(Engine::Field<&SoundPlayerBase::mIs3DSound>("mIs3DSound"))
        .AddField(Engine::Field<&SoundPlayerBase::mTarget>("mTarget"))
        .AddField(Engine::Field<&SoundPlayerBase::mMaxDistance>("mMaxDistance"));
}

void SoundPlayerBase::WakeSound() {
    mInited = true;
    mAudioId = -1;
    // A target that was already set is kept; the component's own transform is only the fallback.
    if (mIs3DSound && !mTarget) mTarget = &GetSceneObject().GetTransform();
}

void SoundPlayerBase::PlaySound(std::string_view assetName) {
    Framework::Audio::IAudioManager* audio = AudioManager();
    if (audio == nullptr) return;
    auto* param = Framework::Audio::PlayAudioParam::Create();
    param->Loop = mLoop;
    param->VolumeInSoundGroup = mVolumeInSoundGroup;
    param->FadeInSeconds = mFadeInSeconds;
    param->MaxDistance = mMaxDistance;
    param->Is3DSound = mIs3DSound;
    // Passed for 2D sounds too, where it may be null.
    param->Target = mTarget.Get();
    mAudioId = audio->PlayAudio(mPackageName, assetName, mAudioGroup, param);
}

void SoundPlayerBase::Stop(int fadeOutSeconds) {
    // The registry check comes before the manager lookup, as this can run during shutdown.
    if (!mInited || mAudioId < 0 || !FrameworkManager::IsValid()) return;
    if (Framework::Audio::IAudioManager* audio = AudioManager()) audio->StopAudio(mAudioId, static_cast<float>(fadeOutSeconds));
    // Makes a second Stop harmless, for example OnDisable followed by OnDestroy.
    mAudioId = -1;
}

void SoundPlayerBase::OnDisable() { Stop(0); }

}  // namespace EngineFramework
