/*
 * Shows one named sprite out of a loaded asset, which is either a sprite sheet with sub-assets or
 * a sprite atlas. The three Load overloads fill in what the caller left out and meet in Request,
 * which answers repeats of the current picture; LoadAsset then reuses the finished asset or starts
 * a new load. Show picks the sprite by mSpriteName, so the names must be stored before it runs.
 * Completion comes through OnCompleted, which shows the sprite before it runs the waiting
 * callbacks.
 */
#include "engine/ui/NamedSpriteImage.h"

#include "framework/module/FrameworkManager.h"

#include <type_traits>

namespace EngineFramework {

template <class AssetT>
Framework::Asset::IAssetManager* NamedSpriteImage<AssetT>::AssetManager() {
    if (mAssetManager == nullptr) mAssetManager = Framework::FrameworkManager::GetManager<Framework::Asset::IAssetManager>();
    return mAssetManager;
}

template <class AssetT>
void NamedSpriteImage<AssetT>::Awake() {
    Image::Awake();
    mInited = true;
    AssetManager();
    // A sprite name is needed too: an asset alone does not say which picture to show.
    if (!mAutoLoad || mAssetName.empty() || mSpriteName.empty()) return;
    if (mPackageName.empty()) {
        mPackageName = RequireAssetManager(mAssetManager).GetPackageName(mAssetName);
        mPackageResolved = true;
    }
    // Passes copies, because LoadAsset assigns to these members while reading its views.
    if (!mPackageName.empty()) LoadAsset(std::string(mPackageName), std::string(mAssetName), std::string(mSpriteName), nullptr);
}

template <class AssetT>
void NamedSpriteImage<AssetT>::Load(std::string_view spriteName, Complete complete) {
    if (!mInited) {
        mSpriteName = spriteName;
        return;
    }
    if (spriteName.empty() || mAssetName.empty()) return;
    // A copy, since the view passed on must not point into mAssetName, which LoadAsset overwrites.
    const std::string assetName = mAssetName;
    const std::string packageName =
        ImageRequests::PackageFor(RequireAssetManager(mAssetManager), mPackageName, mPackageResolved, assetName);
    if (packageName.empty()) return;
    Request(packageName, assetName, spriteName, std::move(complete));
}

template <class AssetT>
void NamedSpriteImage<AssetT>::Load(std::string_view assetName, std::string_view spriteName, Complete complete) {
    if (!mInited) {
        mAssetName = assetName;
        mSpriteName = spriteName;
        return;
    }
    if (assetName.empty() || spriteName.empty()) return;
    const std::string packageName =
        ImageRequests::PackageFor(RequireAssetManager(mAssetManager), mPackageName, mPackageResolved, assetName);
    if (packageName.empty()) return;
    Request(packageName, assetName, spriteName, std::move(complete));
}

template <class AssetT>
void NamedSpriteImage<AssetT>::Load(std::string_view packageName, std::string_view assetName, std::string_view spriteName,
                   Complete complete) {
    if (!mInited) {
        mPackageName = packageName;
        mAssetName = assetName;
        mSpriteName = spriteName;
        mPackageResolved = false;
        return;
    }
    if (packageName.empty() || assetName.empty() || spriteName.empty()) return;
    // The caller chose this package, so later loads without one keep it instead of looking it up.
    mPackageResolved = false;
    Request(std::string(packageName), assetName, spriteName, std::move(complete));
}

template <class AssetT>
void NamedSpriteImage<AssetT>::Request(const std::string& packageName, std::string_view assetName, std::string_view spriteName,
                      Complete complete) {
    // The sprite name is compared as well: with "a" shown from a sheet, a request for "b" from
    // that sheet must go on to LoadAsset.
    if (mHandle.IsFor(packageName, assetName) && spriteName == mSpriteName) {
        // The same picture: now when it is shown, else when its load is.
        if (mHandle.IsDone()) {
            if (complete) complete();
        } else {
            mRequests.Wait(std::move(complete));
        }
        return;
    }
    LoadAsset(packageName, assetName, spriteName, std::move(complete));
}

template <class AssetT>
void NamedSpriteImage<AssetT>::LoadAsset(std::string_view packageName, std::string_view assetName, std::string_view spriteName,
                        Complete complete) {
    if (mHandle.Live()) {
        // Another sprite of a finished asset needs no new load: going from "a" to "b" just stores
        // the name and shows it. If the asset is still loading, that load is released and started
        // again for "b", and the callbacks waiting for "a" are forgotten.
        if (mHandle.IsFor(packageName, assetName) && mHandle.IsDone()) {
            mPackageName = packageName;
            mAssetName = assetName;
            mSpriteName = spriteName;
            Show();
            if (complete) complete();
            return;
        }
        mHandle.Release();
    }
    mRequests.Forget();
    auto& assets = RequireAssetManager(mAssetManager);
    // Read once, so the load call and the callback handling below agree even if the flag changes
    // meanwhile.
    const bool async = mAsyncLoad;
    Framework::Asset::IAssetHandle<AssetT> handle;
    // The sprites of a sheet are its sub-assets and need the sub-asset calls; an atlas is loaded
    // as a single object. The choice is made at compile time for each AssetT.
    if constexpr (std::is_same_v<AssetT, Engine::Sprite>) {
        handle = async ? assets.LoadSubAssetAsync<Engine::Sprite>(packageName, assetName, {})
                       : assets.LoadSubAssetSync<Engine::Sprite>(packageName, assetName);
    } else {
        handle = async ? assets.LoadAssetAsync<AssetT>(packageName, assetName, {})
                       : assets.LoadAssetSync<AssetT>(packageName, assetName);
    }
    // Stored before Hold, because a completion raised from inside it reaches Show, which reads
    // mSpriteName.
    mPackageName = packageName;
    mAssetName = assetName;
    mSpriteName = spriteName;
    // Waits for completion only when asynchronous; otherwise the callback runs once, after Hold.
    if (async) mRequests.Wait(complete);
    mHandle.Hold(handle, HeldAsset<AssetT>::Handler::template Bind<&NamedSpriteImage::OnCompleted>(this));
    if (!async && complete) complete();
}

template <class AssetT>
void NamedSpriteImage<AssetT>::Show() {
    if constexpr (std::is_same_v<AssetT, Engine::Sprite>) {
        const auto handle = mHandle.Get();
        // Without a handle the sprite becomes null, and SetSprite below then clears the old
        // picture.
        mSprite = handle ? handle.template GetSubAssetObject<Engine::Sprite>(mSpriteName) : nullptr;
    } else {
        // An empty name leaves the current picture in place.
        if (mSpriteName.empty()) return;
        const auto atlas = mHandle.Object();
        mSprite = atlas ? atlas->GetSprite(mSpriteName) : nullptr;
    }
    SetSprite(mSprite);
}

template <class AssetT>
void NamedSpriteImage<AssetT>::OnCompleted(Framework::Asset::IAssetHandleBase*) {
    Show();
    mRequests.RunWaiting();
}

template <class AssetT>
void NamedSpriteImage<AssetT>::OnDestroy() {
    mSprite = nullptr;
    mRequests.Forget();
    mHandle.Release();
    mAssetManager = nullptr;
    Image::OnDestroy();
}

// The member bodies are visible only here, so these two lines supply the code for both asset
// types. Another AssetT needs its own line here and an extern one in the header.
template class NamedSpriteImage<Engine::Sprite>;
template class NamedSpriteImage<Engine::SpriteAtlas>;

}  // namespace EngineFramework
