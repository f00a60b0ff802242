#include "engine/ui/CvImageSpriteAtlas.h"

#include "framework/module/FrameworkManager.h"
#include "platform/engine/scene/Field.h"

namespace EngineFramework {

void CvImageSpriteAtlas::Register() {
    Framework::RegisterType<CvImageSpriteAtlas, Engine::UI::Image>("EngineFramework.CvImageSpriteAtlas")
        .AddField(Engine::Field<&CvImageSpriteAtlas::mAsyncLoad>("mAsyncLoad"))
        .AddField(Engine::Field<&CvImageSpriteAtlas::mAutoLoad>("mAutoLoad"))
        .AddField(Engine::Field<&CvImageSpriteAtlas::mPackageName>("mPackageName"))
        .AddField(Engine::Field<&CvImageSpriteAtlas::mAssetName>("mAssetName"))
        .AddField(Engine::Field<&CvImageSpriteAtlas::mSpriteName>("mSpriteName"));
}

Framework::Asset::IAssetManager* CvImageSpriteAtlas::AssetManager() {
    if (mAssetManager == nullptr) mAssetManager = Framework::FrameworkManager::GetManager<Framework::Asset::IAssetManager>();
    return mAssetManager;
}

void CvImageSpriteAtlas::Awake() {
    Image::Awake();
    mInited = true;
    AssetManager();
    if (!mAutoLoad || mAssetName.empty() || mSpriteName.empty()) return;
    if (mPackageName.empty()) {
        mPackageName = RequireAssetManager(mAssetManager).GetPackageName(mAssetName);
        mPackageResolved = true;
    }
    if (!mPackageName.empty()) LoadAtlas(std::string(mPackageName), std::string(mAssetName), std::string(mSpriteName), nullptr);
}

void CvImageSpriteAtlas::Load(std::string_view spriteName, Complete complete) {
    if (!mInited) {
        mSpriteName = spriteName;
        return;
    }
    if (spriteName.empty() || mAssetName.empty()) return;
    const std::string assetName = mAssetName;
    const std::string packageName =
        ImageRequests::PackageFor(RequireAssetManager(mAssetManager), mPackageName, mPackageResolved, assetName);
    if (packageName.empty()) return;
    Request(packageName, assetName, spriteName, std::move(complete));
}

void CvImageSpriteAtlas::Load(std::string_view assetName, std::string_view spriteName, Complete complete) {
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

void CvImageSpriteAtlas::Load(std::string_view packageName, std::string_view assetName, std::string_view spriteName,
                              Complete complete) {
    if (!mInited) {
        mPackageName = packageName;
        mAssetName = assetName;
        mSpriteName = spriteName;
        mPackageResolved = false;
        return;
    }
    if (packageName.empty() || assetName.empty() || spriteName.empty()) return;
    mPackageResolved = false;
    Request(std::string(packageName), assetName, spriteName, std::move(complete));
}

void CvImageSpriteAtlas::Request(const std::string& packageName, std::string_view assetName,
                                 std::string_view spriteName, Complete complete) {
    if (mHandle.IsFor(packageName, assetName) && spriteName == mSpriteName) {
        // The same picture: now when it is shown, else when its load is.
        if (mHandle.IsDone()) {
            if (complete) complete();
        } else {
            mRequests.Wait(std::move(complete));
        }
        return;
    }
    LoadAtlas(packageName, assetName, spriteName, std::move(complete));
}

void CvImageSpriteAtlas::LoadAtlas(std::string_view packageName, std::string_view assetName,
                                   std::string_view spriteName, Complete complete) {
    if (mHandle.Live()) {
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
    const bool async = mAsyncLoad;
    auto handle = async ? assets.LoadAssetAsync<Engine::SpriteAtlas>(packageName, assetName, {})
                        : assets.LoadAssetSync<Engine::SpriteAtlas>(packageName, assetName);
    mPackageName = packageName;
    mAssetName = assetName;
    mSpriteName = spriteName;
    if (async) mRequests.Wait(complete);
    mHandle.Hold(handle, HeldAsset<Engine::SpriteAtlas>::Handler::Bind<&CvImageSpriteAtlas::OnCompleted>(this));
    if (!async && complete) complete();
}

void CvImageSpriteAtlas::Show() {
    if (mSpriteName.empty()) return;
    const auto atlas = mHandle.Object();
    SetSprite(atlas ? atlas->GetSprite(mSpriteName) : nullptr);
}

void CvImageSpriteAtlas::OnCompleted(Framework::Asset::IAssetHandleBase*) {
    Show();
    mRequests.RunWaiting();
}

void CvImageSpriteAtlas::OnDestroy() {
    mRequests.Forget();
    mHandle.Release();
    mAssetManager = nullptr;
    Image::OnDestroy();
}

}  // namespace EngineFramework
