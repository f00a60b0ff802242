/*
 * Plays one configured sound, on waking or on request. The Play overloads settle the package and
 * asset names, then go through PlayConfigured to the base class, which keeps the id of the started
 * sound. Requests before Awake are ignored.
 */
#include "media/engine/PlayAudioComponent.h"

namespace EngineFramework {

void PlayAudioComponent::Awake() {
    WakeSound();
    if (mAutoPlay && Check()) PlayConfigured();
}

bool PlayAudioComponent::Check() {
    if (mAssetName.empty() || mAudioGroup.empty()) return false;
    if (mPackageName.empty()) {
        // The package found is kept in the field, so later plays skip the lookup.
        if (Framework::Asset::IAssetManager* assets = AssetManager()) mPackageName = assets->GetPackageName(mAssetName);
    }
    return !mPackageName.empty();
}

void PlayAudioComponent::PlayConfigured() {
    // Has to precede PlaySound, which overwrites the id that Stop needs.
    if (mIsReplace) Stop(0);
    PlaySound(mAssetName);
}

void PlayAudioComponent::Play() {
    if (IsAwake() && Check()) PlayConfigured();
}

void PlayAudioComponent::Play(std::string_view assetName) {
    if (!IsAwake() || assetName.empty()) return;
    if (mPackageName.empty()) {
        if (Framework::Asset::IAssetManager* assets = AssetManager()) mPackageName = assets->GetPackageName(assetName);
        if (mPackageName.empty()) return;
    }
    mAssetName = assetName;
    PlayConfigured();
}

void PlayAudioComponent::Play(std::string_view packageName, std::string_view assetName) {
    if (!IsAwake() || packageName.empty() || assetName.empty()) return;
    mPackageName = packageName;
    mAssetName = assetName;
    PlayConfigured();
}

void PlayAudioComponent::OnDestroy() { Stop(0); }

}  // namespace EngineFramework
