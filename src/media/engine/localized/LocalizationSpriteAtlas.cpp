/*
 * Loads the current language's form of a sprite atlas and shows one named sprite from it. The Load
 * overloads complete the names and skip a request that is already met; LoadAtlas then reuses the
 * finished atlas or starts an asynchronous load, and Apply puts the sprite on the image. The
 * fields keep the neutral asset name, so OnLanguageChanged can simply run LoadAtlas again. Before
 * Awake, names are only stored, and auto-load picks them up on waking.
 */
#include "media/engine/localized/LocalizationSpriteAtlas.h"

#include "framework/module/FrameworkManager.h"
#include "platform/engine/object/SceneObject.h"

namespace EngineFramework {

using Framework::FrameworkManager;

void LocalizationSpriteAtlas::Awake() {
    mTransform = GetComponent<Engine::UI::RectTransform>();
    mInited = true;
    if (!mImage) mImage = GetComponent<Engine::UI::Image>();
    mAssetManager = FrameworkManager::GetManager<Framework::Asset::IAssetManager>();
    mFollower.Subscribe(Framework::Event::EventHandler::Bind<&LocalizationSpriteAtlas::OnLanguageChanged>(this));
    mLocalizationManager = FrameworkManager::GetManager<Framework::Localization::ILocalizationManager>();
    if (Engine::UI::Image* image = mImage.Get()) {
        // Remembers whether the image was enabled, so that Apply restores that state instead of
        // always showing it.
        mActiveStatus = image->Enabled();
        image->SetEnabled(false);
    }
    if (!mAutoLoad || mAssetName.empty() || mSpriteName.empty()) return;
    const auto localized = LanguageFollower::PerLanguage(mLocalizationManager, mAssetName);
    if (localized && ResolvePackage(*localized)) LoadAtlas(mPackageName, std::string(mAssetName), std::string(mSpriteName));
}

bool LocalizationSpriteAtlas::ResolvePackage(const std::string& localizedAssetName) {
    // Looks up only when no package is set; a package found once also serves later assets.
    if (mPackageName.empty()) mPackageName = RequireAssetManager(mAssetManager).GetPackageName(localizedAssetName);
    return !mPackageName.empty();
}

bool LocalizationSpriteAtlas::Holds(std::string_view packageName, std::string_view assetName,
                                    std::string_view spriteName) const {
    // Compares against the localized name, because the handle was loaded under it. After a
    // language change the same neutral name therefore no longer matches.
    const auto localized = LanguageFollower::PerLanguage(mLocalizationManager, assetName);
    return localized && mHandle.IsFor(packageName, *localized) && mSpriteName == spriteName;
}

void LocalizationSpriteAtlas::Load(SpriteAssetInfo* info) {
    if (info == nullptr) return;
    // Returns the record on every way out, including an exception. It must outlive the Load call
    // below, which still reads the record's names.
    struct ReleaseOnExit {
        SpriteAssetInfo* info;
        ~ReleaseOnExit() { info->Release(); }
    } release{info};
    mAutoSize = info->AutoSize();
    Load(info->PackageName(), info->SpriteAtlas(), info->SpriteName());
}

void LocalizationSpriteAtlas::Load(std::string_view packageName, std::string_view assetName,
                                   std::string_view spriteName) {
    // These early names are stored unchecked, even when empty; Awake tests the asset and sprite
    // names before loading.
    if (!mInited) {
        mPackageName = packageName;
        mAssetName = assetName;
        mSpriteName = spriteName;
        return;
    }
    if (packageName.empty() || assetName.empty() || spriteName.empty()) return;
    if (Holds(packageName, assetName, spriteName)) return;
    LoadAtlas(std::string(packageName), std::string(assetName), std::string(spriteName));
}

void LocalizationSpriteAtlas::Load(std::string_view assetName, std::string_view spriteName) {
    if (!mInited) {
        mAssetName = assetName;
        mSpriteName = spriteName;
        return;
    }
    if (assetName.empty() || spriteName.empty()) return;
    const auto localized = LanguageFollower::PerLanguage(mLocalizationManager, assetName);
    // The package must be known before Holds is asked, since it is part of the comparison.
    if (!localized || !ResolvePackage(*localized)) return;
    if (Holds(mPackageName, assetName, spriteName)) return;
    LoadAtlas(mPackageName, std::string(assetName), std::string(spriteName));
}

void LocalizationSpriteAtlas::Load(std::string_view spriteName) {
    if (!mInited) {
        mSpriteName = spriteName;
        return;
    }
    if (mAssetName.empty() || spriteName.empty()) return;
    // Keeps the current atlas and changes only the sprite, so an asset name must already be set.
    const auto localized = LanguageFollower::PerLanguage(mLocalizationManager, mAssetName);
    if (!localized || !ResolvePackage(*localized)) return;
    if (Holds(mPackageName, mAssetName, spriteName)) return;
    LoadAtlas(mPackageName, std::string(mAssetName), std::string(spriteName));
}

void LocalizationSpriteAtlas::LoadAtlas(const std::string& packageName, const std::string& assetName,
                                        const std::string& spriteName) {
    const auto localized = LanguageFollower::PerLanguage(mLocalizationManager, assetName);
    if (!localized) return;
    if (mHandle.Live()) {
        // Same atlas, already finished: only the sprite changes. With sprite "a" showing, a
        // request for "b" from that atlas stores "b" and applies it at once, without a load.
        if (mHandle.IsFor(packageName, *localized) && mHandle.IsDone()) {
            mPackageName = packageName;
            mAssetName = assetName;
            mSpriteName = spriteName;
            Apply();
            return;
        }
        // Reached for a different atlas or for one still loading; the old handle is given up
        // before the new request.
        mHandle.Release();
    }
    auto handle = RequireAssetManager(mAssetManager).LoadAssetAsync<Engine::SpriteAtlas>(packageName, *localized, {});
    // The names are stored before Hold attaches Apply, which reads the sprite name when it runs.
    mPackageName = packageName;
    mAssetName = assetName;
    mSpriteName = spriteName;
    mHandle.Hold(handle, HeldAsset<Engine::SpriteAtlas>::Handler::Bind<&LocalizationSpriteAtlas::Apply>(this));
}

void LocalizationSpriteAtlas::Apply(Framework::Asset::IAssetHandleBase*) {
    Engine::UI::Image* image = mImage.Get();
    if (mSpriteName.empty() || image == nullptr) return;
    // A failed atlas, or one without that sprite, shows none and keeps the size.
    const auto atlas = mHandle.Object();
    auto sprite = atlas ? atlas->GetSprite(mSpriteName) : nullptr;
    image->SetSprite(sprite);
    image->SetEnabled(mActiveStatus);
    // The size follows the sprite's own rectangle, so a 64 by 32 sprite gives a size delta of 64
    // by 32.
    if (mAutoSize && sprite) {
        if (Engine::UI::RectTransform* rect = mTransform.Get()) {
            rect->SetSizeDelta({sprite->GetRect().width, sprite->GetRect().height});
        }
    }
}

void LocalizationSpriteAtlas::OnLanguageChanged(Framework::Object*, Framework::Event::IEventArgs&) {
    // With any name missing there is nothing to reload, so the image stays as it is.
    if (mPackageName.empty() || mAssetName.empty() || mSpriteName.empty()) return;
    LoadAtlas(std::string(mPackageName), std::string(mAssetName), std::string(mSpriteName));
}

void LocalizationSpriteAtlas::OnDestroy() {
    // With the image cleared first, Apply would return early if it still ran during the teardown.
    mImage = nullptr;
    mHandle.Release();
    mAssetManager = nullptr;
    mFollower.Unsubscribe();
    mLocalizationManager = nullptr;
}

}  // namespace EngineFramework
