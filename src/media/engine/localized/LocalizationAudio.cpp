/*
 * Plays a sound under the asset name of the current language. The fields keep the neutral name,
 * and StartSound derives the localized one at each start, so a language change needs only a stop
 * and a new Play. The package is looked up once by localized name and then reused.
 */
#include "media/engine/localized/LocalizationAudio.h"

#include "engine/loaders/HeldAsset.h"
#include "framework/module/FrameworkManager.h"
#include "media/localization/ILocalizationManager.h"

namespace EngineFramework {

using Framework::FrameworkManager;

namespace {

Framework::Localization::ILocalizationManager* LocalizationManager() {
    return FrameworkManager::GetManager<Framework::Localization::ILocalizationManager>();
}

}  // namespace

void LocalizationAudio::Awake() {
    WakeSound();
    mFollower.Subscribe(Framework::Event::EventHandler::Bind<&LocalizationAudio::OnLanguageChanged>(this));
    if (!mAutoPlay || mAssetName.empty()) return;
    // An empty audio group blocks only this automatic start; the Play methods don't test it.
    if (ResolvePackage(mAssetName) && !mAudioGroup.empty()) Play();
}

bool LocalizationAudio::ResolvePackage(std::string_view assetName) {
    if (!FrameworkManager::IsValid()) return false;
    // A package already set is taken as it is, without checking that it holds `assetName`.
    if (!mPackageName.empty()) return true;
    const auto localized = LanguageFollower::PerLanguage(LocalizationManager(), assetName);
    if (!localized) return false;
    Framework::Asset::IAssetManager* assets = AssetManager();
    mPackageName = RequireAssetManager(assets).GetPackageName(*localized);
    return !mPackageName.empty();
}

void LocalizationAudio::Play() {
    if (!IsAwake() || mAssetName.empty()) return;
    if (ResolvePackage(mAssetName)) StartSound();
}

void LocalizationAudio::Play(std::string_view assetName) {
    if (!IsAwake() || assetName.empty()) return;
    if (!ResolvePackage(assetName)) return;
    // Stored only after the package is resolved, so a failed request leaves the previous asset
    // name in place.
    mAssetName = assetName;
    StartSound();
}

void LocalizationAudio::Play(std::string_view packageName, std::string_view assetName) {
    if (!IsAwake() || packageName.empty() || assetName.empty() || !FrameworkManager::IsValid()) return;
    mPackageName = packageName;
    mAssetName = assetName;
    StartSound();
}

void LocalizationAudio::StartSound() {
    // Runs before the name is derived, so the old sound ends even if no localized name is
    // available.
    Stop(0);
    const auto localized = LanguageFollower::PerLanguage(LocalizationManager(), mAssetName);
    if (localized) PlaySound(*localized);
}

void LocalizationAudio::OnLanguageChanged(Framework::Object*, Framework::Event::IEventArgs&) {
    if (AudioId() < 0) return;
    Framework::Audio::IAudioManager* audio = AudioManager();
    if (audio != nullptr && audio->IsPlaying(AudioId())) {
        Stop(0);
        Play();
    } else {
        // The sound has ended by itself or the manager is gone, so the id is dropped and nothing
        // restarts.
        ForgetSound();
    }
}

void LocalizationAudio::OnDestroy() {
    mFollower.Unsubscribe();
    Stop(0);
}

}  // namespace EngineFramework
