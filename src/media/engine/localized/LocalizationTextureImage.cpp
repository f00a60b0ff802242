/*
 * Shows the current language's form of a texture on a RawImage and swaps it when the language
 * changes. Awake looks up the managers and subscribes to language changes, and until it has run
 * the Load overloads only store names. Afterwards requests, auto-loading and language changes meet
 * in LoadTexture, which replaces the held handle, and Apply hands the loaded texture to the image.
 * The stored asset name is the plain one, so each load works out the localized name afresh.
 */
#include "media/engine/localized/LocalizationTextureImage.h"

#include "framework/module/FrameworkManager.h"
#include "platform/engine/object/SceneObject.h"

namespace EngineFramework {

using Framework::FrameworkManager;

void LocalizationTextureImage::Awake() {
    // Set first, so that from here on the Load overloads start real loads instead of storing
    // names.
    mInited = true;
    if (!mTextureImage) mTextureImage = GetComponent<Engine::UI::RawImage>();
    mAssetManager = FrameworkManager::GetManager<Framework::Asset::IAssetManager>();
    mFollower.Subscribe(Framework::Event::EventHandler::Bind<&LocalizationTextureImage::OnLanguageChanged>(this));
    mLocalizationManager = FrameworkManager::GetManager<Framework::Localization::ILocalizationManager>();
    if (!mAutoLoad || mAssetName.empty()) return;
    const auto localized = LanguageFollower::PerLanguage(mLocalizationManager, mAssetName);
    if (!localized) return;
    // The package is looked up by the localized name, and only when none was given.
    if (mPackageName.empty()) mPackageName = RequireAssetManager(mAssetManager).GetPackageName(*localized);
    // Copies are passed because LoadTexture assigns both members while still holding references to
    // its parameters.
    if (!mPackageName.empty()) LoadTexture(std::string(mPackageName), std::string(mAssetName));
}

void LocalizationTextureImage::Load(std::string_view assetName) {
    if (!mInited) {
        mAssetName = assetName;
        return;
    }
    if (assetName.empty()) return;
    const auto localized = LanguageFollower::PerLanguage(mLocalizationManager, assetName);
    if (!localized) return;
    // A package already known stays, even for an asset of another one.
    if (mPackageName.empty()) mPackageName = RequireAssetManager(mAssetManager).GetPackageName(*localized);
    // A handle already held for this package and localized name ends the call, whether or not its
    // load is done.
    if (mPackageName.empty() || mHandle.IsFor(mPackageName, *localized)) return;
    LoadTexture(std::string(mPackageName), std::string(assetName));
}

void LocalizationTextureImage::Load(std::string_view packageName, std::string_view assetName) {
    if (!mInited) {
        mPackageName = packageName;
        mAssetName = assetName;
        return;
    }
    if (packageName.empty() || assetName.empty()) return;
    const auto localized = LanguageFollower::PerLanguage(mLocalizationManager, assetName);
    if (!localized || mHandle.IsFor(packageName, *localized)) return;
    LoadTexture(std::string(packageName), std::string(assetName));
}

void LocalizationTextureImage::LoadTexture(const std::string& packageName, const std::string& assetName) {
    const auto localized = LanguageFollower::PerLanguage(mLocalizationManager, assetName);
    if (!localized) return;
    if (mHandle.Live()) {
        // Only a finished load of the same asset is reused and applied again; a pending one is
        // released below and requested anew.
        if (mHandle.IsFor(packageName, *localized) && mHandle.IsDone()) {
            mPackageName = packageName;
            mAssetName = assetName;
            Apply();
            return;
        }
        mHandle.Release();
    }
    auto& assets = RequireAssetManager(mAssetManager);
    auto handle = mAsynLoad ? assets.LoadAssetAsync<Engine::Texture2D>(packageName, *localized, {})
                            : assets.LoadAssetSync<Engine::Texture2D>(packageName, *localized);
    // The names change only after the request was made, so a request that throws leaves the
    // earlier ones. They are set before Hold, so they are current whenever Apply runs.
    mPackageName = packageName;
    mAssetName = assetName;
    mHandle.Hold(handle, HeldAsset<Engine::Texture2D>::Handler::Bind<&LocalizationTextureImage::Apply>(this));
}

void LocalizationTextureImage::Apply(Framework::Asset::IAssetHandleBase*) {
    // The image is held weakly and may be gone. After a failed load Object() is none, and that is
    // what the image is given.
    if (Engine::UI::RawImage* image = mTextureImage.Get()) image->SetTexture(mHandle.Object());
}

void LocalizationTextureImage::OnLanguageChanged(Framework::Object*, Framework::Event::IEventArgs&) {
    if (mPackageName.empty() || mAssetName.empty()) return;
    LoadTexture(std::string(mPackageName), std::string(mAssetName));
}

void LocalizationTextureImage::OnDestroy() {
    mHandle.Release();
    mAssetManager = nullptr;
    mTextureImage = nullptr;
    mFollower.Unsubscribe();
    mLocalizationManager = nullptr;
}

}  // namespace EngineFramework
