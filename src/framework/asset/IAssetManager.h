/*
 * Declares the interface for loading and unloading content, managing packages and keeping handles
 * for the framework's lifetime. Except for scenes, loads come in pairs, with and without a package
 * name, and in two flavours: a runtime Type gives an AssetHandle, while a template argument gives
 * an IAssetHandle<T>. Each template ends in a *Typed virtual, so an implementation overrides those
 * and inherits the templates. Init with the helpers comes first, then package set-up, then loads,
 * and finally an unload for handles no longer wanted.
 */
#pragma once

#include "framework/asset/AssetHandle.h"
#include "framework/asset/IAssetHandle.h"
#include "framework/asset/IAssetHelper.h"
#include "framework/asset/IInitPackageOperation.h"
#include "framework/asset/IPackageDownloaderOperation.h"
#include "framework/asset/IPackageHelper.h"
#include "framework/asset/IUpdatePackageManifestOperation.h"
#include "framework/asset/IUpdatePackageVersionOperation.h"
#include "framework/asset/PlayMode.h"
#include "framework/base/SharedObject.h"
#include "framework/base/Type.h"
#include "framework/module/IUnloadUnusedModule.h"
#include "framework/scene/LoadSceneMode.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Framework::Asset {

// The framework's one entry to loadable content: every load and package
// operation goes to the installed helpers. The generic loads are virtuals
// taking the type record (the *Typed forms) behind template wrappers; the
// forms without a package name ask the package helper for it.
class IAssetManager : public IUnloadUnusedModule {
public:
    static constexpr std::string_view FullName = "Framework.Asset.IAssetManager";
    using Tags = IAssetHelper::Tags;

    virtual Asset::PlayMode PlayMode() const = 0;
    // Live handles are not tracked: always none.
    virtual const std::vector<AssetHandle*>* UsingAssetHandle() const = 0;
    // Always empty.
    virtual std::string AssetHandleInfo() const = 0;
    // Supplies the two collaborators: the asset helper does loads and downloads, the package
    // helper answers package questions. The name-only loads depend on both.
    virtual void Init(std::shared_ptr<IAssetHelper> assetHelper, std::shared_ptr<IPackageHelper> packageHelper,
                      Asset::PlayMode playMode, std::string_view serverUrl) = 0;
    virtual void SetDecryptionHelper(const Type* decryptionHelperType) = 0;
    virtual void SetHostServerUrl(std::string_view serverUrl, std::string_view fallbackServerUrl) = 0;
    virtual void ChangePlayMode(Asset::PlayMode playMode) = 0;
    virtual std::shared_ptr<IInitPackageOperation> InitPackage(std::string_view packageName) = 0;
    // The bool tells whether there is a default package; packageName receives its name.
    virtual bool GetDefaultPackageName(std::string& packageName) = 0;
    virtual bool IsValidPackageName(std::string_view packageName) = 0;
    virtual bool GetPackageVersion(std::string_view packageName, std::string& packageVersion) = 0;
    // The package that holds the asset; empty when none does.
    virtual std::string GetPackageName(std::string_view assetName) = 0;
    // Both names are string_view, so swapping them still compiles; the package comes first.
    virtual IAssetHandleBase* LoadAssetSyncTyped(const Type& type, std::string_view packageName,
                                                 std::string_view assetName) = 0;
    // The asset name alone has to determine the package. When the same name could be in several
    // packages, use the form that names one.
    virtual IAssetHandleBase* LoadAssetSyncTyped(const Type& type, std::string_view assetName) = 0;
    virtual IAssetHandleBase* LoadAssetAsyncTyped(const Type& type, std::string_view packageName,
                                                  std::string_view assetName, SharedObject userData) = 0;
    virtual IAssetHandleBase* LoadAssetAsyncTyped(const Type& type, std::string_view assetName,
                                                  SharedObject userData) = 0;
    virtual AssetHandle* LoadAssetSync(const Type& type, std::string_view packageName, std::string_view assetName) = 0;
    virtual AssetHandle* LoadAssetSync(const Type& type, std::string_view assetName) = 0;
    virtual AssetHandle* LoadAssetAsync(const Type& type, std::string_view packageName, std::string_view assetName,
                                        SharedObject userData) = 0;
    virtual AssetHandle* LoadAssetAsync(const Type& type, std::string_view assetName, SharedObject userData) = 0;
    virtual IAssetHandleBase* LoadSubAssetSyncTyped(const Type& type, std::string_view packageName,
                                                    std::string_view assetName) = 0;
    virtual IAssetHandleBase* LoadSubAssetSyncTyped(const Type& type, std::string_view assetName) = 0;
    virtual IAssetHandleBase* LoadSubAssetAsyncTyped(const Type& type, std::string_view packageName,
                                                     std::string_view assetName, SharedObject userData) = 0;
    virtual IAssetHandleBase* LoadSubAssetAsyncTyped(const Type& type, std::string_view assetName,
                                                     SharedObject userData) = 0;
    virtual AssetHandle* LoadSubAssetSync(const Type& type, std::string_view packageName,
                                          std::string_view assetName) = 0;
    virtual AssetHandle* LoadSubAssetSync(const Type& type, std::string_view assetName) = 0;
    virtual AssetHandle* LoadSubAssetAsync(const Type& type, std::string_view packageName, std::string_view assetName,
                                           SharedObject userData) = 0;
    virtual AssetHandle* LoadSubAssetAsync(const Type& type, std::string_view assetName, SharedObject userData) = 0;
    // Scenes have no name-only form and take no Type: the package must be given, and the result is
    // a plain AssetHandle.
    virtual AssetHandle* LoadSceneAsync(std::string_view packageName, std::string_view assetName,
                                        Scene::LoadSceneMode loadSceneMode, bool suspendLoad,
                                        SharedObject userData) = 0;
    // The type record travels beside the handle because IAssetHandleBase has no accessor that
    // tells which T it was loaded as.
    virtual void UnLoadAssetTyped(const Type& type, IAssetHandleBase* handle) = 0;
    // Takes the handles of the runtime-Type loads and of scene loads. A literal nullptr also lands
    // here, since the template below cannot deduce a T from it.
    virtual void UnLoadAsset(AssetHandle* handle) = 0;
    virtual void UnloadUnusedAssets(std::string_view packageName) = 0;
    virtual std::shared_ptr<IUpdatePackageVersionOperation> UpdatePackageVersion(std::string_view packageName) = 0;
    virtual std::shared_ptr<IUpdatePackageManifestOperation> UpdatePackageManifest(std::string_view packageName,
                                                                                   std::string_view packageVersion,
                                                                                   bool forceOnSameVersion) = 0;
    // Covers the whole package, with no choice by tag.
    virtual std::shared_ptr<IPackageDownloaderOperation> DownloadPackage(std::string_view packageName) = 0;
    // Tags is an optional vector, so an absent list and an empty list are different values; pass
    // std::nullopt to ask for the whole package.
    virtual std::shared_ptr<IPackageDownloaderOperation> DownloadPackage(const Tags& tags,
                                                                         std::string_view packageName) = 0;
    virtual bool TryGetSpriteAssignedAtlasName(std::string_view packageName, std::string_view spriteName,
                                               std::string& atlasName) = 0;
    virtual bool IsAssetValid(std::string_view packageName, std::string_view assetName) = 0;
    virtual bool IsAssetValid(std::string_view assetName) = 0;
    virtual bool SyncLoadAssetInAsyncLoadBundle() const = 0;
    virtual void SetSyncLoadAssetInAsyncLoadBundle(bool value) = 0;
    // Handles that live until the framework shuts down.
    virtual bool AddToGameLifeCircleHold(AssetHandle* handle) = 0;
    // Takes a handle off that list, so shutdown no longer releases it; letting go of it is then up
    // to the caller.
    virtual bool RemoveFromGameLifeCircleHold(AssetHandle* handle) = 0;

    // The argument count selects the route: LoadAssetSync<T> with two strings means package and
    // asset, with one string it means an asset whose package has to be looked up. The handle may
    // be empty, so test it before dereferencing.
    template <class T>
    IAssetHandle<T> LoadAssetSync(std::string_view packageName, std::string_view assetName) {
        return IAssetHandle<T>(LoadAssetSyncTyped(TypeOf<T>(), packageName, assetName));
    }
    template <class T>
    IAssetHandle<T> LoadAssetSync(std::string_view assetName) {
        return IAssetHandle<T>(LoadAssetSyncTyped(TypeOf<T>(), assetName));
    }
    // Three arguments mean the package form and two the name-only form. userData has no default
    // and must be passed even when there is nothing to carry.
    template <class T>
    IAssetHandle<T> LoadAssetAsync(std::string_view packageName, std::string_view assetName, SharedObject userData) {
        return IAssetHandle<T>(LoadAssetAsyncTyped(TypeOf<T>(), packageName, assetName, std::move(userData)));
    }
    template <class T>
    IAssetHandle<T> LoadAssetAsync(std::string_view assetName, SharedObject userData) {
        return IAssetHandle<T>(LoadAssetAsyncTyped(TypeOf<T>(), assetName, std::move(userData)));
    }
    // T is the type the main object is read as. Sub-assets are fetched afterwards through
    // GetSubAssetObjects<U>, which drops what is not a U: of 5 objects with 2 of another type, 3
    // come back.
    template <class T>
    IAssetHandle<T> LoadSubAssetSync(std::string_view packageName, std::string_view assetName) {
        return IAssetHandle<T>(LoadSubAssetSyncTyped(TypeOf<T>(), packageName, assetName));
    }
    template <class T>
    IAssetHandle<T> LoadSubAssetSync(std::string_view assetName) {
        return IAssetHandle<T>(LoadSubAssetSyncTyped(TypeOf<T>(), assetName));
    }
    template <class T>
    IAssetHandle<T> LoadSubAssetAsync(std::string_view packageName, std::string_view assetName,
                                      SharedObject userData) {
        return IAssetHandle<T>(LoadSubAssetAsyncTyped(TypeOf<T>(), packageName, assetName, std::move(userData)));
    }
    template <class T>
    IAssetHandle<T> LoadSubAssetAsync(std::string_view assetName, SharedObject userData) {
        return IAssetHandle<T>(LoadSubAssetAsyncTyped(TypeOf<T>(), assetName, std::move(userData)));
    }
    // T is deduced from the handle, so callers write UnLoadAsset(handle) with no template
    // argument. An empty handle is forwarded as a null pointer, not filtered out here. The view is
    // passed by value, so the caller's own copy still holds the old pointer afterwards and must
    // not be used again.
    template <class T>
    void UnLoadAsset(IAssetHandle<T> handle) {
        UnLoadAssetTyped(TypeOf<T>(), handle.Get());
    }
};

}  // namespace Framework::Asset
