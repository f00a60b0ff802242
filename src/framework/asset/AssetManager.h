/*
 * Implements the asset interface by passing loads, package queries and downloads to two helpers.
 * The four-argument Init installs them, so it has to run before the first load. A load given only
 * an asset name first gets its package through ResolvePackage, because the asset helper's loads
 * all take a package name. The play mode is kept here as well, so it can be read without a helper.
 * The using declarations in the class matter: the overrides of LoadAssetSync and its siblings
 * would otherwise hide the template forms of the same name from callers holding an AssetManager.
 */
#pragma once

#include "framework/asset/IAssetManager.h"
#include "framework/base/Reference.h"
#include "framework/module/FrameworkModule.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Framework::Asset {

// Owns no loading of its own: it forwards to the helpers, finds the package
// of a name-only load, and keeps the handles that live as long as the
// framework. Main thread only.
class AssetManager final : public FrameworkModule, public IAssetManager {
public:
    using IAssetManager::LoadAssetAsync;
    using IAssetManager::LoadAssetSync;
    using IAssetManager::LoadSubAssetAsync;
    using IAssetManager::LoadSubAssetSync;
    using IAssetManager::UnLoadAsset;

    int Priority() const override { return -9; }
    // Empty because this overload carries no arguments: the helpers arrive through the
    // four-argument Init, and until then both helper pointers are null.
    void Init() override {}
    void InitDone() override {}
    // Releases the held handles that are still valid, then destroys the
    // asset helper.
    void Shutdown() override;
    void ReleaseUnused() override;

    // Reads the manager's own field and asks no helper, so a fresh manager answers
    // EditorSimulateMode. The Asset:: prefix is required, since inside the class the bare name
    // PlayMode means this method.
    Asset::PlayMode PlayMode() const override { return mPlayMode; }
    // Null, not an empty list: a caller has to test the pointer before walking it.
    const std::vector<AssetHandle*>* UsingAssetHandle() const override { return nullptr; }
    std::string AssetHandleInfo() const override { return {}; }
    // Both helpers come in as shared_ptr, so they stay alive while the manager holds them even if
    // the caller drops its own copies.
    void Init(std::shared_ptr<IAssetHelper> assetHelper, std::shared_ptr<IPackageHelper> packageHelper,
              Asset::PlayMode playMode, std::string_view serverUrl) override;
    void SetDecryptionHelper(const Type* decryptionHelperType) override;
    void SetHostServerUrl(std::string_view serverUrl, std::string_view fallbackServerUrl) override;
    void ChangePlayMode(Asset::PlayMode playMode) override;
    std::shared_ptr<IInitPackageOperation> InitPackage(std::string_view packageName) override;
    bool GetDefaultPackageName(std::string& packageName) override;
    bool IsValidPackageName(std::string_view packageName) override;
    bool GetPackageVersion(std::string_view packageName, std::string& packageVersion) override;
    std::string GetPackageName(std::string_view assetName) override;
    IAssetHandleBase* LoadAssetSyncTyped(const Type& type, std::string_view packageName,
                                         std::string_view assetName) override;
    // Name-only forms like this one need the package helper as well as the asset helper; the form
    // above already has its package.
    IAssetHandleBase* LoadAssetSyncTyped(const Type& type, std::string_view assetName) override;
    IAssetHandleBase* LoadAssetAsyncTyped(const Type& type, std::string_view packageName, std::string_view assetName,
                                          SharedObject userData) override;
    IAssetHandleBase* LoadAssetAsyncTyped(const Type& type, std::string_view assetName,
                                          SharedObject userData) override;
    AssetHandle* LoadAssetSync(const Type& type, std::string_view packageName, std::string_view assetName) override;
    AssetHandle* LoadAssetSync(const Type& type, std::string_view assetName) override;
    AssetHandle* LoadAssetAsync(const Type& type, std::string_view packageName, std::string_view assetName,
                                SharedObject userData) override;
    AssetHandle* LoadAssetAsync(const Type& type, std::string_view assetName, SharedObject userData) override;
    IAssetHandleBase* LoadSubAssetSyncTyped(const Type& type, std::string_view packageName,
                                            std::string_view assetName) override;
    IAssetHandleBase* LoadSubAssetSyncTyped(const Type& type, std::string_view assetName) override;
    IAssetHandleBase* LoadSubAssetAsyncTyped(const Type& type, std::string_view packageName,
                                             std::string_view assetName, SharedObject userData) override;
    IAssetHandleBase* LoadSubAssetAsyncTyped(const Type& type, std::string_view assetName,
                                             SharedObject userData) override;
    AssetHandle* LoadSubAssetSync(const Type& type, std::string_view packageName, std::string_view assetName) override;
    AssetHandle* LoadSubAssetSync(const Type& type, std::string_view assetName) override;
    AssetHandle* LoadSubAssetAsync(const Type& type, std::string_view packageName, std::string_view assetName,
                                   SharedObject userData) override;
    AssetHandle* LoadSubAssetAsync(const Type& type, std::string_view assetName, SharedObject userData) override;
    AssetHandle* LoadSceneAsync(std::string_view packageName, std::string_view assetName,
                                Scene::LoadSceneMode loadSceneMode, bool suspendLoad, SharedObject userData) override;
    void UnLoadAssetTyped(const Type& type, IAssetHandleBase* handle) override;
    void UnLoadAsset(AssetHandle* handle) override;
    void UnloadUnusedAssets(std::string_view packageName) override;
    std::shared_ptr<IUpdatePackageVersionOperation> UpdatePackageVersion(std::string_view packageName) override;
    std::shared_ptr<IUpdatePackageManifestOperation> UpdatePackageManifest(std::string_view packageName,
                                                                           std::string_view packageVersion,
                                                                           bool forceOnSameVersion) override;
    std::shared_ptr<IPackageDownloaderOperation> DownloadPackage(std::string_view packageName) override;
    std::shared_ptr<IPackageDownloaderOperation> DownloadPackage(const Tags& tags,
                                                                 std::string_view packageName) override;
    bool TryGetSpriteAssignedAtlasName(std::string_view packageName, std::string_view spriteName,
                                       std::string& atlasName) override;
    bool IsAssetValid(std::string_view packageName, std::string_view assetName) override;
    bool IsAssetValid(std::string_view assetName) override;
    bool SyncLoadAssetInAsyncLoadBundle() const override;
    void SetSyncLoadAssetInAsyncLoadBundle(bool value) override;
    // The manager stores a raw pointer, so holding a handle does not by itself keep the object in
    // memory; what it adds is the release at shutdown.
    bool AddToGameLifeCircleHold(AssetHandle* handle) override;
    bool RemoveFromGameLifeCircleHold(AssetHandle* handle) override;

private:
    // A held handle with, when it is a pooled record, the generation it had:
    // shutdown never releases a record that has since gone to someone else.
    struct Held {
        // Not owned through this pointer: the struct has no destructor, so dropping an entry from
        // the vector releases nothing.
        AssetHandle* handle;
        RecordHandle<IReference> record;
        // Tells whether record means anything. A handle that is no pooled record has no generation
        // to compare, so its own validity has to decide.
        bool pooled;
    };

    // Returns a reference, so callers get no null to test and the helper has to be installed
    // first. The method can be const and still hand out a mutable helper, because the constness of
    // a shared_ptr stops at the pointer.
    IAssetHelper& AssetHelper() const;
    IPackageHelper& PackageHelper() const;
    // The package of a name-only load.
    std::string ResolvePackage(std::string_view assetName) const;

    std::shared_ptr<IAssetHelper> mAssetHelper;
    std::shared_ptr<IPackageHelper> mPackageHelper;
    Asset::PlayMode mPlayMode = Asset::PlayMode::EditorSimulateMode;
    // The asset helper exposes a setting of the same name; this is the manager's own copy, false
    // until set.
    bool mSyncLoadAssetInAsyncLoadBundle = false;
    // Insertion order is the release order at shutdown; the set stays small.
    std::vector<Held> mGameLifeCircleHold;
};

}  // namespace Framework::Asset
