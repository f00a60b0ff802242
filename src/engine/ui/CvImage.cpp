#include "engine/ui/CvImage.h"

#include "framework/module/FrameworkManager.h"
#include "platform/engine/scene/Field.h"

namespace EngineFramework {

void CvImage::Register() {
    Framework::RegisterType<CvImage, Engine::UI::Image>("EngineFramework.CvImage")
        .AddField(Engine::Field<&CvImage::mAsynLoad>("mAsynLoad"))
        .AddField(Engine::Field<&CvImage::mAutoLoad>("mAutoLoad"))
        .AddField(Engine::Field<&CvImage::mPackageName>("mPackageName"))
        .AddField(Engine::Field<&CvImage::mAssetName>("mAssetName"))
        .AddField(Engine::Field<&CvImage::mSpriteName>("mSpriteName"));
}

Framework::Asset::IAssetManager* CvImage::AssetManager() {
    if (mAssetManager == nullptr) mAssetManager = Framework::FrameworkManager::GetManager<Framework::Asset::IAssetManager>();
    return mAssetManager;
}

void CvImage::Awake() {
    Image::Awake();
    mInited = true;
    AssetManager();
    if (!mAutoLoad || mAssetName.empty() || mSpriteName.empty()) return;
    if (mPackageName.empty()) {
        mPackageName = RequireAssetManager(mAssetManager).GetPackageName(mAssetName);
        mPackageResolved = true;
    }
    if (!mPackageName.empty()) LoadSheet(std::string(mPackageName), std::string(mAssetName), std::string(mSpriteName), nullptr);
}

void CvImage::Load(std::string_view spriteName, Complete complete) {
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

void CvImage::Load(std::string_view assetName, std::string_view spriteName, Complete complete) {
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

void CvImage::Load(std::string_view packageName, std::string_view assetName, std::string_view spriteName,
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

void CvImage::Request(const std::string& packageName, std::string_view assetName, std::string_view spriteName,
                      Complete complete) {
    if (mHandle.IsFor(packageName, assetName) && spriteName == mSpriteName) {
        // The same picture: now when it is shown, else when its load is.
        if (mHandle.IsDone()) {
            if (complete) complete();
        } else {
            mRequests.Wait(std::move(complete));
        }
        return;
    }
    LoadSheet(packageName, assetName, spriteName, std::move(complete));
}

void CvImage::LoadSheet(std::string_view packageName, std::string_view assetName, std::string_view spriteName,
                        Complete complete) {
    if (mHandle.Live()) {
        if (mHandle.IsFor(packageName, assetName) && mHandle.IsDone()) {
            mPackageName = packageName;
            mAssetName = assetName;
            mSpriteName = spriteName;
            ShowNamedSprite();
            if (complete) complete();
            return;
        }
        mHandle.Release();
    }
    mRequests.Forget();
    auto& assets = RequireAssetManager(mAssetManager);
    const bool async = mAsynLoad;
    auto handle = async ? assets.LoadSubAssetAsync<Engine::Sprite>(packageName, assetName, {})
                        : assets.LoadSubAssetSync<Engine::Sprite>(packageName, assetName);
    mPackageName = packageName;
    mAssetName = assetName;
    mSpriteName = spriteName;
    if (async) mRequests.Wait(complete);
    mHandle.Hold(handle, HeldAsset<Engine::Sprite>::Handler::Bind<&CvImage::OnCompleted>(this));
    if (!async && complete) complete();
}

void CvImage::ShowNamedSprite() {
    const auto handle = mHandle.Get();
    mSprite = handle ? handle.GetSubAssetObject<Engine::Sprite>(mSpriteName) : nullptr;
    SetSprite(mSprite);
}

void CvImage::OnCompleted(Framework::Asset::IAssetHandleBase*) {
    ShowNamedSprite();
    mRequests.RunWaiting();
}

void CvImage::OnDestroy() {
    mSprite = nullptr;
    mRequests.Forget();
    mHandle.Release();
    mAssetManager = nullptr;
    Image::OnDestroy();
}

}  // namespace EngineFramework
