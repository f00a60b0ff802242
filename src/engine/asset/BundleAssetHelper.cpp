/*
 * Carries out the asset manager's requests on the content-package library. Init stores the play
 * mode and hosts, InitPackage turns them into the parameters of one package, and the load calls
 * then look that package up by name, start the library operation and wrap its result in a handle
 * of this layer. Update and download requests are wrapped in operation objects the same way. The
 * second class answers questions about which packages exist, reading the same library-wide package
 * list and keeping no state of its own.
 */
#include "engine/asset/BundleAssetHelper.h"

#include "engine/asset/BundleHandles.h"
#include "engine/asset/BundleUpdateOperations.h"
#include "engine/asset/GameQueryServices.h"
#include "engine/asset/RemoteServices.h"
#include "framework/base/Exceptions.h"
#include "framework/log/Log.h"
#include "platform/packages/runtime/ContentPackages.h"

namespace EngineFramework {

using Framework::Asset::AssetHandle;
using Framework::Asset::IAssetHandleBase;
using Framework::Asset::PlayMode;

// Starts over: the recorded package names are dropped, and both host addresses get the same value,
// so the fallback differs from the main host only after SetHostServerUrl.
void BundleAssetHelper::Init(PlayMode playMode, std::string_view serverUrl) {
    mPackageNames.clear();
    Packages::ContentPackages::Initialize();
    mPlayMode = playMode;
    mHostServerUrl = serverUrl;
    mHostFallbackServerUrl = serverUrl;
}

void BundleAssetHelper::SetHostServerUrl(std::string_view serverUrl, std::string_view fallbackServerUrl) {
    mHostServerUrl = serverUrl;
    mHostFallbackServerUrl = fallbackServerUrl;
}

// Shared lookup for calls that cannot go on without a package. Because it throws, the callers use
// the result without a null test.
std::shared_ptr<Packages::ResourcePackage> BundleAssetHelper::Package(std::string_view packageName) const {
    auto package = Packages::ContentPackages::GetPackage(packageName);
    if (!package) throw Framework::FrameworkException("ResourcePackage " + std::string(packageName) + " invalid.");
    return package;
}

// Reads the stored play mode, hosts and decryption type, so these must be set beforehand. A
// package that already exists is reused and initialised with the present settings.
std::shared_ptr<Framework::Asset::IInitPackageOperation> BundleAssetHelper::InitPackage(std::string_view packageName) {
    auto package = Packages::ContentPackages::GetPackage(packageName);
    if (!package) {
        package = Packages::ContentPackages::CreatePackage(packageName);
        // Recorded only when created here; ReleaseUnusedAssets walks this list, so a package
        // created elsewhere is not part of it.
        mPackageNames.emplace_back(packageName);
    }
    std::shared_ptr<Packages::IDecryptionServices> decryption;
    // A new instance is made for each call, so packages do not share a decryption object. Without
    // a type, or when the instance lacks the library's interface, decryption stays null and the
    // package is initialised without one.
    if (mDecryptionHelperType) {
        auto object = mDecryptionHelperType->CreateInstance();
        if (auto* service = dynamic_cast<Packages::IDecryptionServices*>(object.get())) {
            // Ownership moves from object to the shared pointer. It is released first because
            // reset deletes the service itself if it fails to allocate, and object must not delete
            // it a second time.
            object.release();
            decryption.reset(service);
        }
    }
    Packages::InitializeParameters parameters;
    // There is no default branch: a new PlayMode value needs a case here, or the library receives
    // default-constructed parameters.
    switch (mPlayMode) {
        // Reads from a simulated build whose manifest path is produced on the spot; the decryption
        // service is not passed on in this mode.
        case PlayMode::EditorSimulateMode: {
            Packages::EditorSimulateModeParameters p;
            p.SimulateManifestFilePath = Packages::EditorSimulateModeHelper::SimulateBuild(packageName);
            p.AutoDestroyAssetProvider = true;
            parameters = p;
            break;
        }
        // Needs neither hosts nor a query for built-in files, so the host addresses have no effect
        // here.
        case PlayMode::OfflinePlayMode: {
            Packages::OfflinePlayModeParameters p;
            p.AutoDestroyAssetProvider = true;
            p.DecryptionServices = decryption;
            parameters = p;
            break;
        }
        // Both modes use the same remote, query and decryption services and differ only in the
        // parameter type given to the library.
        case PlayMode::HostPlayMode:
        case PlayMode::WebPlayMode: {
            // The hosts are copied now: a later SetHostServerUrl does not reach this package.
            auto remote = std::make_shared<RemoteServices>(mHostServerUrl, mHostFallbackServerUrl);
            auto query = std::make_shared<GameQueryServices>();
            if (mPlayMode == PlayMode::HostPlayMode) {
                Packages::HostPlayModeParameters p;
                p.AutoDestroyAssetProvider = true;
                p.DecryptionServices = decryption;
                p.RemoteServices = remote;
                p.BuildinQueryServices = query;
                parameters = p;
            } else {
                Packages::WebPlayModeParameters p;
                p.AutoDestroyAssetProvider = true;
                p.DecryptionServices = decryption;
                p.RemoteServices = remote;
                p.BuildinQueryServices = query;
                parameters = p;
            }
            break;
        }
    }
    // The caller gets the running operation in this layer's wrapper; the package is not
    // necessarily ready when this returns.
    return std::make_shared<BundleInitPackageOperation>(package->InitializeAsync(std::move(parameters)));
}

// The pattern of the load methods: find the package or throw, start the library's load, and wrap
// the library handle together with the names and type it was asked for. Synchronous variants pass
// empty user data.
IAssetHandleBase* BundleAssetHelper::LoadAssetSyncTyped(const Framework::Type& type, std::string_view packageName,
                                                        std::string_view assetName) {
    auto package = Package(packageName);
    return BundleAssetHandle::CreateAssetHandle(std::string(packageName), std::string(assetName), type,
                                                package->LoadAssetSync(assetName, type), 0, {});
}

// Differs from the synchronous form in the library call and in carrying userData, which is moved
// into the handle.
IAssetHandleBase* BundleAssetHelper::LoadAssetAsyncTyped(const Framework::Type& type, std::string_view packageName,
                                                         std::string_view assetName, Framework::SharedObject userData) {
    auto package = Package(packageName);
    return BundleAssetHandle::CreateAssetHandle(std::string(packageName), std::string(assetName), type,
                                                package->LoadAssetAsync(assetName, type, 0), 0, std::move(userData));
}

// The cast is unchecked and relies on LoadAssetSyncTyped taking its handle from BundleAssetHandle.
// If that method ever returned another class, this would be undefined behaviour; the other untyped
// load methods depend on their typed partners in the same way.
AssetHandle* BundleAssetHelper::LoadAssetSync(const Framework::Type& type, std::string_view packageName,
                                              std::string_view assetName) {
    return static_cast<BundleAssetHandle*>(LoadAssetSyncTyped(type, packageName, assetName));
}

AssetHandle* BundleAssetHelper::LoadAssetAsync(const Framework::Type& type, std::string_view packageName,
                                               std::string_view assetName, Framework::SharedObject userData) {
    return static_cast<BundleAssetHandle*>(LoadAssetAsyncTyped(type, packageName, assetName, std::move(userData)));
}

// Goes through CreateSubAssetHandle and the library's sub-asset calls, but is otherwise built like
// LoadAssetSyncTyped.
IAssetHandleBase* BundleAssetHelper::LoadSubAssetSyncTyped(const Framework::Type& type, std::string_view packageName,
                                                           std::string_view assetName) {
    auto package = Package(packageName);
    return BundleAssetHandle::CreateSubAssetHandle(std::string(packageName), std::string(assetName), type,
                                                   package->LoadSubAssetsSync(assetName, type), {});
}

IAssetHandleBase* BundleAssetHelper::LoadSubAssetAsyncTyped(const Framework::Type& type, std::string_view packageName,
                                                            std::string_view assetName, Framework::SharedObject userData) {
    auto package = Package(packageName);
    return BundleAssetHandle::CreateSubAssetHandle(std::string(packageName), std::string(assetName), type,
                                                   package->LoadSubAssetsAsync(assetName, type, 0), std::move(userData));
}

AssetHandle* BundleAssetHelper::LoadSubAssetSync(const Framework::Type& type, std::string_view packageName,
                                                 std::string_view assetName) {
    return static_cast<BundleAssetHandle*>(LoadSubAssetSyncTyped(type, packageName, assetName));
}

AssetHandle* BundleAssetHelper::LoadSubAssetAsync(const Framework::Type& type, std::string_view packageName,
                                                  std::string_view assetName, Framework::SharedObject userData) {
    return static_cast<BundleAssetHandle*>(LoadSubAssetAsyncTyped(type, packageName, assetName, std::move(userData)));
}

// Raw files have no asset type, so none is passed, and they come back in a handle class of their
// own.
Framework::Asset::IRawFileHandle* BundleAssetHelper::LoadRawAssetSync(std::string_view packageName, std::string_view location) {
    auto package = Package(packageName);
    return BundleRawFileHandle::CreateRawFileHandle(std::string(packageName), std::string(location),
                                                    package->LoadRawFileSync(location), {});
}

Framework::Asset::IRawFileHandle* BundleAssetHelper::LoadRawAssetAsync(std::string_view packageName, std::string_view location,
                                                                       Framework::SharedObject userData) {
    auto package = Package(packageName);
    return BundleRawFileHandle::CreateRawFileHandle(std::string(packageName), std::string(location),
                                                    package->LoadRawFileAsync(location, 0), std::move(userData));
}

AssetHandle* BundleAssetHelper::LoadSceneAsync(std::string_view packageName, std::string_view assetName,
                                               Framework::Scene::LoadSceneMode loadSceneMode, bool suspendLoad,
                                               Framework::SharedObject userData) {
    auto package = Package(packageName);
    // Maps the framework's enum to the engine's by name and not by number. Addtive becomes
    // Additive, and any other value becomes Single.
    const auto mode = loadSceneMode == Framework::Scene::LoadSceneMode::Addtive ? Engine::LoadSceneMode::Additive
                                                                                : Engine::LoadSceneMode::Single;
    return BundleSceneHandle::CreateAssetHandle(std::string(packageName), std::string(assetName),
                                                package->LoadSceneAsync(assetName, mode, suspendLoad, 0), std::move(userData));
}

// Uses the lookup that returns null, so a recorded package that no longer exists is skipped
// instead of stopping the loop with an exception.
void BundleAssetHelper::ReleaseUnusedAssets() {
    for (const auto& name : mPackageNames) {
        if (auto package = Packages::ContentPackages::GetPackage(name)) package->UnloadUnusedAssets();
    }
}

// Unlike ReleaseUnusedAssets, throws for an unknown name and also reaches packages that were not
// created by this helper.
void BundleAssetHelper::UnloadUnusedAssets(std::string_view packageName) { Package(packageName)->UnloadUnusedAssets(); }

// Tears down the whole library, not just this helper's packages. mPackageNames keeps its entries
// until the next Init.
void BundleAssetHelper::Destroy() { Packages::ContentPackages::Destroy(); }

std::shared_ptr<Framework::Asset::IUpdatePackageVersionOperation> BundleAssetHelper::UpdatePackageVersion(
    std::string_view packageName) {
    return std::make_shared<Framework::Asset::BundleUpdatePackageVersionOperation>(
        Package(packageName)->RequestPackageVersionAsync(true, 60));
}

std::shared_ptr<Framework::Asset::IUpdatePackageManifestOperation> BundleAssetHelper::UpdatePackageManifest(
    std::string_view packageName, std::string_view packageVersion, bool forceOnSameVersion) {
    return std::make_shared<Framework::Asset::BundleUpdatePackageManifestOperation>(
        Package(packageName)->UpdatePackageManifestAsync(std::string(packageVersion), true, 60, forceOnSameVersion));
}

// Unset tags become a null pointer, while a set but empty list is passed as a pointer to that
// list, so the library can tell the two apart. The pointer refers to the caller's own tags object.
std::shared_ptr<Framework::Asset::IPackageDownloaderOperation> BundleAssetHelper::DownloadPackage(const Tags& tags,
                                                                                                 std::string_view packageName) {
    return std::make_shared<Framework::Asset::BundlePackageDownloaderOperation>(
        Package(packageName)->CreateResourceDownloader(tags ? &*tags : nullptr, 10, 3, 60));
}

// On a miss atlasName is overwritten with an empty string, so the caller's earlier value does not
// survive. An unknown package throws instead of returning false.
bool BundleAssetHelper::TryGetSpriteAssignedAtlasName(std::string_view packageName, std::string_view spriteName,
                                                      std::string& atlasName) {
    auto atlas = Package(packageName)->TryGetSpriteAtlasName(spriteName);
    atlasName = atlas.value_or(std::string());
    return atlas.has_value();
}

// An unknown package counts as "not valid" and does not throw. Content that has yet to be
// downloaded can still pass, since only the location is checked.
bool BundleAssetHelper::IsAssetValid(std::string_view packageName, std::string_view assetName) {
    auto package = Packages::ContentPackages::GetPackage(packageName);
    return package && package->CheckLocationValid(assetName);
}

// The switch lives in the library and not in this object, so setting it affects all packages and
// any other helper.
bool BundleAssetHelper::SyncLoadAssetInAsyncLoadBundle() const { return Packages::ContentPackages::SyncLoadAssetInAsyncLoadBundle(); }
void BundleAssetHelper::SetSyncLoadAssetInAsyncLoadBundle(bool value) {
    Packages::ContentPackages::SetSyncLoadAssetInAsyncLoadBundle(value);
}

// The default is the first package in the library's list. With no packages the result is false and
// the name is emptied.
bool BundlePackageHelper::GetDefaultPackageName(std::string& packageName) {
    const auto packages = Packages::ContentPackages::GetAllPackages();
    packageName = packages.empty() ? std::string() : packages.front()->PackageName();
    return !packages.empty();
}

bool BundlePackageHelper::IsValidPackageName(std::string_view packageName) {
    return Packages::ContentPackages::GetPackage(packageName) != nullptr;
}

// On a miss the output is cleared, so a false result never leaves an old version string behind.
bool BundlePackageHelper::GetPackageVersion(std::string_view packageName, std::string& packageVersion) {
    for (const auto& p : Packages::ContentPackages::GetAllPackages()) {
        if (p->PackageName() == packageName) {
            packageVersion = p->GetPackageVersion();
            return true;
        }
    }
    packageVersion.clear();
    return false;
}

// If two packages both know the asset, the one earlier in the list wins; an empty string means
// none does.
std::string BundlePackageHelper::GetPackageName(std::string_view assetName) {
    for (const auto& p : Packages::ContentPackages::GetAllPackages()) {
        if (p->CheckLocationValid(assetName)) return p->PackageName();
    }
    return {};
}

// The download question is asked last, after the location is known to be valid. An asset that is
// listed but still remote gives false here and true from BundleAssetHelper::IsAssetValid.
bool BundlePackageHelper::IsAssetValid(std::string_view packageName, std::string_view assetName) {
    auto package = Packages::ContentPackages::GetPackage(packageName);
    return package && package->CheckLocationValid(assetName) && !package->IsNeedDownloadFromRemote(assetName);
}

}  // namespace EngineFramework
