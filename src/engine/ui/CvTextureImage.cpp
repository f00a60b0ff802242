/*
 * Shows one texture, loaded by package and asset name, and swaps it when another is asked for. A
 * Load called before Awake leaves just names behind, which Awake loads if mAutoLoad is set. Later
 * ones go through Request, which joins a load of the same texture or hands over to LoadTexture.
 * That starts the load and gives its handle to mHandle; completion arrives in OnCompleted, which
 * sets the texture before it runs the waiting callbacks.
 */
#include "engine/ui/CvTextureImage.h"

#include "framework/module/FrameworkManager.h"
#include "platform/engine/scene/Field.h"

namespace EngineFramework {

void CvTextureImage::Register() {
    Framework::RegisterType<CvTextureImage, Engine::UI::RawImage>("EngineFramework.CvTextureImage")
        .AddField(Engine::Field<&CvTextureImage::mAsynLoad>("mAsynLoad"))
        .AddField(Engine::Field<&CvTextureImage::mAutoLoad>("mAutoLoad"))
        .AddField(Engine::Field<&CvTextureImage::mPackageName>("mPackageName"))
        .AddField(Engine::Field<&CvTextureImage::mAssetName>("mAssetName"));
}

Framework::Asset::IAssetManager* CvTextureImage::AssetManager() {
    if (mAssetManager == nullptr) mAssetManager = Framework::FrameworkManager::GetManager<Framework::Asset::IAssetManager>();
    return mAssetManager;
}

void CvTextureImage::Awake() {
    RawImage::Awake();
    mInited = true;
    AssetManager();
    if (!mAutoLoad || mAssetName.empty()) return;
    if (mPackageName.empty()) {
        mPackageName = RequireAssetManager(mAssetManager).GetPackageName(mAssetName);
        // Marks the package as looked up, so a later Load by asset name looks it up afresh.
        mPackageResolved = true;
    }
    // Passes copies, since LoadTexture assigns to both members while it still reads its views.
    if (!mPackageName.empty()) LoadTexture(std::string(mPackageName), std::string(mAssetName), nullptr);
}

void CvTextureImage::Load(std::string_view assetName, Complete complete) {
    if (!mInited) {
        mAssetName = assetName;
        return;
    }
    if (assetName.empty()) return;
    const std::string packageName =
        ImageRequests::PackageFor(RequireAssetManager(mAssetManager), mPackageName, mPackageResolved, assetName);
    if (packageName.empty()) return;
    Request(packageName, assetName, std::move(complete));
}

void CvTextureImage::Load(std::string_view packageName, std::string_view assetName, Complete complete) {
    if (!mInited) {
        mPackageName = packageName;
        mAssetName = assetName;
        mPackageResolved = false;
        return;
    }
    if (packageName.empty() || assetName.empty()) return;
    // A package named by the caller counts as given, so later loads by asset name keep it.
    mPackageResolved = false;
    Request(std::string(packageName), assetName, std::move(complete));
}

void CvTextureImage::Request(const std::string& packageName, std::string_view assetName, Complete complete) {
    if (mHandle.IsFor(packageName, assetName)) {
        // The same texture: now when it is shown, else when its load is.
        if (mHandle.IsDone()) {
            if (complete) complete();
        } else {
            mRequests.Wait(std::move(complete));
        }
        return;
    }
    LoadTexture(packageName, assetName, std::move(complete));
}

void CvTextureImage::LoadTexture(std::string_view packageName, std::string_view assetName, Complete complete) {
    mHandle.Release();
    mRequests.Forget();
    auto& assets = RequireAssetManager(mAssetManager);
    // Read once, so the kind of load and the handling of the callback agree even if the flag
    // changes meanwhile.
    const bool async = mAsynLoad;
    auto handle = async ? assets.LoadAssetAsync<Engine::Texture2D>(packageName, assetName, {})
                        : assets.LoadAssetSync<Engine::Texture2D>(packageName, assetName);
    mPackageName = packageName;
    mAssetName = assetName;
    // Queued before Hold, so a completion raised from inside Hold would find it. A synchronous
    // load runs its callback directly, after Hold.
    if (async) mRequests.Wait(complete);
    mHandle.Hold(handle, HeldAsset<Engine::Texture2D>::Handler::Bind<&CvTextureImage::OnCompleted>(this));
    if (!async && complete) complete();
}

void CvTextureImage::OnCompleted(Framework::Asset::IAssetHandleBase*) {
    SetTexture(mHandle.Object());
    mRequests.RunWaiting();
}

void CvTextureImage::OnDestroy() {
    // Dropped before the handle is released, so no waiting callback is left for an image that is
    // going away.
    mRequests.Forget();
    mHandle.Release();
    mAssetManager = nullptr;
    RawImage::OnDestroy();
}

}  // namespace EngineFramework
