/*
 * Declares what an engine-side loader has to offer: package set-up and updates, loads by package
 * and asset name, unloading and downloads. C++ has no virtual templates, so a typed load runs in
 * two steps: the wrapper turns T into a type record and calls the *Typed virtual, then wraps the
 * returned pointer as IAssetHandle<T>. An implementation therefore writes only the virtuals. No
 * load here searches for a package; the caller has to name it.
 */
#pragma once

#include "framework/asset/AssetHandle.h"
#include "framework/asset/IAssetHandle.h"
#include "framework/asset/IInitPackageOperation.h"
#include "framework/asset/IPackageDownloaderOperation.h"
#include "framework/asset/IRawFileHandle.h"
#include "framework/asset/IUpdatePackageManifestOperation.h"
#include "framework/asset/IUpdatePackageVersionOperation.h"
#include "framework/asset/PlayMode.h"
#include "framework/base/SharedObject.h"
#include "framework/base/Type.h"
#include "framework/scene/LoadSceneMode.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Framework::Asset {

// The engine side's loader. The generic loads are virtuals taking the type
// record (the *Typed forms) behind template wrappers.
class IAssetHelper {
public:
    using Tags = std::optional<std::vector<std::string>>;

    virtual ~IAssetHelper() = default;

    virtual void Init(PlayMode playMode, std::string_view serverUrl) = 0;
    // None clears it.
    virtual void SetDecryptionHelper(const Type* decryptionHelperType) = 0;
    virtual void SetHostServerUrl(std::string_view serverUrl, std::string_view fallbackServerUrl) = 0;
    virtual void ChangePlayMode(PlayMode playMode) = 0;
    virtual std::shared_ptr<IInitPackageOperation> InitPackage(std::string_view packageName) = 0;
    // Hands back the untyped base, since a virtual cannot name T. The signature does not prove
    // that the loaded object matches the type; the typed view finds out when it casts the object
    // on reading.
    virtual IAssetHandleBase* LoadAssetSyncTyped(const Type& type, std::string_view packageName,
                                                 std::string_view assetName) = 0;
    virtual IAssetHandleBase* LoadAssetAsyncTyped(const Type& type, std::string_view packageName,
                                                  std::string_view assetName, SharedObject userData) = 0;
    // Shares its name with the template below but is chosen by the leading Type argument, for
    // callers that know the type only at run time. It yields an AssetHandle, not a typed view.
    virtual AssetHandle* LoadAssetSync(const Type& type, std::string_view packageName, std::string_view assetName) = 0;
    virtual AssetHandle* LoadAssetAsync(const Type& type, std::string_view packageName, std::string_view assetName,
                                        SharedObject userData) = 0;
    virtual IAssetHandleBase* LoadSubAssetSyncTyped(const Type& type, std::string_view packageName,
                                                    std::string_view assetName) = 0;
    virtual IAssetHandleBase* LoadSubAssetAsyncTyped(const Type& type, std::string_view packageName,
                                                     std::string_view assetName, SharedObject userData) = 0;
    virtual AssetHandle* LoadSubAssetSync(const Type& type, std::string_view packageName,
                                          std::string_view assetName) = 0;
    virtual AssetHandle* LoadSubAssetAsync(const Type& type, std::string_view packageName, std::string_view assetName,
                                           SharedObject userData) = 0;
    // Raw loads take no Type, since the content is read as bytes or text through a handle
    // interface of its own.
    virtual IRawFileHandle* LoadRawAssetSync(std::string_view packageName, std::string_view location) = 0;
    virtual IRawFileHandle* LoadRawAssetAsync(std::string_view packageName, std::string_view location,
                                              SharedObject userData) = 0;
    // With suspendLoad set, the loaded scene waits for IAssetSceneOpHandle::Activate.
    virtual AssetHandle* LoadSceneAsync(std::string_view packageName, std::string_view assetName,
                                        Scene::LoadSceneMode loadSceneMode, bool suspendLoad,
                                        SharedObject userData) = 0;
    // Unloads the unused assets of every package the helper made.
    virtual void ReleaseUnusedAssets() = 0;
    // Limited to the named package, where ReleaseUnusedAssets covers them all.
    virtual void UnloadUnusedAssets(std::string_view packageName) = 0;
    // The manager's Shutdown comes here after releasing its held handles, so they are let go while
    // the loader still exists.
    virtual void Destroy() = 0;
    virtual std::shared_ptr<IUpdatePackageVersionOperation> UpdatePackageVersion(std::string_view packageName) = 0;
    // Takes the version as an argument, so the caller has to obtain one first.
    virtual std::shared_ptr<IUpdatePackageManifestOperation> UpdatePackageManifest(std::string_view packageName,
                                                                                   std::string_view packageVersion,
                                                                                   bool forceOnSameVersion) = 0;
    // No tags: the whole package.
    virtual std::shared_ptr<IPackageDownloaderOperation> DownloadPackage(const Tags& tags,
                                                                         std::string_view packageName) = 0;
    // Two results: the return value tells whether an atlas was found, and atlasName carries its
    // name.
    virtual bool TryGetSpriteAssignedAtlasName(std::string_view packageName, std::string_view spriteName,
                                               std::string& atlasName) = 0;
    virtual bool IsAssetValid(std::string_view packageName, std::string_view assetName) = 0;
    virtual bool SyncLoadAssetInAsyncLoadBundle() const = 0;
    virtual void SetSyncLoadAssetInAsyncLoadBundle(bool value) = 0;

    // A null pointer from the virtual becomes an empty view, which tests false. Check the handle
    // before using -> or AssetObject, as both go straight to the pointer. A class that overrides
    // the non-template LoadAssetSync hides this template unless it adds a using declaration.
    template <class T>
    IAssetHandle<T> LoadAssetSync(std::string_view packageName, std::string_view assetName) {
        return IAssetHandle<T>(LoadAssetSyncTyped(TypeOf<T>(), packageName, assetName));
    }
    // userData is taken by value and moved on, so the wrapper adds no further copy.
    template <class T>
    IAssetHandle<T> LoadAssetAsync(std::string_view packageName, std::string_view assetName, SharedObject userData) {
        return IAssetHandle<T>(LoadAssetAsyncTyped(TypeOf<T>(), packageName, assetName, std::move(userData)));
    }
    template <class T>
    IAssetHandle<T> LoadSubAssetSync(std::string_view packageName, std::string_view assetName) {
        return IAssetHandle<T>(LoadSubAssetSyncTyped(TypeOf<T>(), packageName, assetName));
    }
    template <class T>
    IAssetHandle<T> LoadSubAssetAsync(std::string_view packageName, std::string_view assetName,
                                      SharedObject userData) {
        return IAssetHandle<T>(LoadSubAssetAsyncTyped(TypeOf<T>(), packageName, assetName, std::move(userData)));
    }
};

}  // namespace Framework::Asset
