/*
 * Declares the bridge between the asset manager's interfaces and the content-package library.
 * BundleAssetHelper holds the settings that InitPackage reads when it prepares a package; after
 * that, loads, updates and downloads name the package on each call and go to the library directly.
 * The expected order is Init, then the optional decryption type and hosts, then InitPackage, then
 * loading. BundlePackageHelper is stateless and reports on the same library, so it also sees
 * packages created by others.
 */
#pragma once

#include "framework/asset/IAssetHelper.h"
#include "framework/asset/IPackageHelper.h"
#include "framework/base/Object.h"
#include "platform/packages/runtime/ResourcePackage.h"

#include <string>
#include <vector>

namespace EngineFramework {

// The asset manager's loader over the content-package library.
class BundleAssetHelper : public Framework::Object, public Framework::Asset::IAssetHelper {
public:
    using IAssetHelper::LoadAssetAsync;
    using IAssetHelper::LoadAssetSync;
    using IAssetHelper::LoadSubAssetAsync;
    using IAssetHelper::LoadSubAssetSync;

    // Call it before the host setter: it overwrites both host addresses and would undo an earlier
    // SetHostServerUrl. The decryption type is left as it was.
    void Init(Framework::Asset::PlayMode playMode, std::string_view serverUrl) override;
    // Just remembers the type; the instance is made in InitPackage. Passing null turns decryption
    // off for packages initialised afterwards.
    void SetDecryptionHelper(const Framework::Type* decryptionHelperType) override { mDecryptionHelperType = decryptionHelperType; }
    void SetHostServerUrl(std::string_view serverUrl, std::string_view fallbackServerUrl) override;
    // Takes effect at the next InitPackage; packages already initialised keep the parameters they
    // were given.
    void ChangePlayMode(Framework::Asset::PlayMode playMode) override { mPlayMode = playMode; }
    // Creates the package when its name is new. The load methods throw for a name that the library
    // does not know, so this normally comes first.
    std::shared_ptr<Framework::Asset::IInitPackageOperation> InitPackage(std::string_view packageName) override;
    // The Typed methods do the work and return the base interface; the plain forms below call them
    // and cast the result to AssetHandle.
    Framework::Asset::IAssetHandleBase* LoadAssetSyncTyped(const Framework::Type& type, std::string_view packageName,
                                                           std::string_view assetName) override;
    Framework::Asset::IAssetHandleBase* LoadAssetAsyncTyped(const Framework::Type& type, std::string_view packageName,
                                                            std::string_view assetName, Framework::SharedObject userData) override;
    Framework::Asset::AssetHandle* LoadAssetSync(const Framework::Type& type, std::string_view packageName,
                                                 std::string_view assetName) override;
    Framework::Asset::AssetHandle* LoadAssetAsync(const Framework::Type& type, std::string_view packageName,
                                                  std::string_view assetName, Framework::SharedObject userData) override;
    // For assets that contain others; the result is wrapped by a different factory function than a
    // plain asset's, though the call looks alike.
    Framework::Asset::IAssetHandleBase* LoadSubAssetSyncTyped(const Framework::Type& type, std::string_view packageName,
                                                              std::string_view assetName) override;
    Framework::Asset::IAssetHandleBase* LoadSubAssetAsyncTyped(const Framework::Type& type, std::string_view packageName,
                                                               std::string_view assetName, Framework::SharedObject userData) override;
    Framework::Asset::AssetHandle* LoadSubAssetSync(const Framework::Type& type, std::string_view packageName,
                                                    std::string_view assetName) override;
    Framework::Asset::AssetHandle* LoadSubAssetAsync(const Framework::Type& type, std::string_view packageName,
                                                     std::string_view assetName, Framework::SharedObject userData) override;
    Framework::Asset::IRawFileHandle* LoadRawAssetSync(std::string_view packageName, std::string_view location) override;
    Framework::Asset::IRawFileHandle* LoadRawAssetAsync(std::string_view packageName, std::string_view location,
                                                        Framework::SharedObject userData) override;
    // Scenes have no synchronous form. suspendLoad is passed to the library unchanged.
    Framework::Asset::AssetHandle* LoadSceneAsync(std::string_view packageName, std::string_view assetName,
                                                  Framework::Scene::LoadSceneMode loadSceneMode, bool suspendLoad,
                                                  Framework::SharedObject userData) override;
    // Covers the packages this helper created since the last Init, whereas UnloadUnusedAssets
    // takes any existing package by name.
    void ReleaseUnusedAssets() override;
    void UnloadUnusedAssets(std::string_view packageName) override;
    void Destroy() override;
    // The update calls throw for an unknown package before any operation is made, so a returned
    // operation belongs to an existing package.
    std::shared_ptr<Framework::Asset::IUpdatePackageVersionOperation> UpdatePackageVersion(std::string_view packageName) override;
    std::shared_ptr<Framework::Asset::IUpdatePackageManifestOperation> UpdatePackageManifest(std::string_view packageName,
                                                                                            std::string_view packageVersion,
                                                                                            bool forceOnSameVersion) override;
    // Unset tags are handed to the library as null, which is distinct from an empty list.
    std::shared_ptr<Framework::Asset::IPackageDownloaderOperation> DownloadPackage(const Tags& tags,
                                                                                  std::string_view packageName) override;
    // Returns false with an empty atlasName when the library reports no atlas for the sprite.
    bool TryGetSpriteAssignedAtlasName(std::string_view packageName, std::string_view spriteName, std::string& atlasName) override;
    bool IsAssetValid(std::string_view packageName, std::string_view assetName) override;
    // Reads and writes a library-wide setting, not a field of this object.
    bool SyncLoadAssetInAsyncLoadBundle() const override;
    void SetSyncLoadAssetInAsyncLoadBundle(bool value) override;

private:
    // The package, or FrameworkException "ResourcePackage {name} invalid.".
    std::shared_ptr<Packages::ResourcePackage> Package(std::string_view packageName) const;

    // Applies until Init or ChangePlayMode is called.
    Framework::Asset::PlayMode mPlayMode = Framework::Asset::PlayMode::EditorSimulateMode;
    // The host pair is copied into the remote services during InitPackage, so these strings
    // describe the next package to be initialised and not the existing ones.
    std::string mHostServerUrl;
    std::string mHostFallbackServerUrl;
    // Names of the packages created by InitPackage, without duplicates as long as the library
    // still knows them, because an existing package is not added again.
    std::vector<std::string> mPackageNames;
    // Not owned: the type object must outlive its use in InitPackage. Null means that no
    // decryption service is created.
    const Framework::Type* mDecryptionHelperType = nullptr;
};

// Which packages exist, over the library's list in creation order.
class BundlePackageHelper : public Framework::Object, public Framework::Asset::IPackageHelper {
public:
    // Returns false and empties packageName when no package exists yet.
    bool GetDefaultPackageName(std::string& packageName) override;
    // True as soon as the package has been created, even if its initialisation has not finished.
    bool IsValidPackageName(std::string_view packageName) override;
    // Leaves packageVersion empty and returns false for an unknown name.
    bool GetPackageVersion(std::string_view packageName, std::string& packageVersion) override;
    // Searches by asset, not by package name: the first package that accepts the location is
    // returned, or an empty string.
    std::string GetPackageName(std::string_view assetName) override;
    // The package exists, holds the asset and needs no download for it.
    bool IsAssetValid(std::string_view packageName, std::string_view assetName);
};

}  // namespace EngineFramework
