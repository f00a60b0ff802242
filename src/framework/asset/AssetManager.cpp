/*
 * Puts one interface in front of two replaceable helpers: the package helper says which package
 * holds an asset, and the asset helper does the loading, downloading and unloading. Init supplies
 * both, and a call that needs an absent one throws FrameworkException. Loads given just an asset
 * name find its package first and then join the overload that takes a package. Whoever loaded a
 * handle releases it, but those put on the hold list are released by Shutdown, before the asset
 * helper is destroyed.
 */
#include "framework/asset/AssetManager.h"

#include "framework/base/Exceptions.h"

#include <algorithm>
#include <utility>

namespace Framework::Asset {

namespace {

constexpr const char* kNoAssetHelper = "AssetHelper is invalid.";
constexpr const char* kNoPackageHelper = "PackageHelper is invalid.";

}  // namespace

// Every use of the asset helper that cannot do without it goes through here, so a call before Init
// or after Shutdown throws instead of following a null pointer.
IAssetHelper& AssetManager::AssetHelper() const {
    if (!mAssetHelper) throw FrameworkException(kNoAssetHelper);
    return *mAssetHelper;
}

IPackageHelper& AssetManager::PackageHelper() const {
    if (!mPackageHelper) throw FrameworkException(kNoPackageHelper);
    return *mPackageHelper;
}

// The strict form of GetPackageName: when no package holds the asset it throws, so a load by asset
// name never reaches the asset helper with an empty package.
std::string AssetManager::ResolvePackage(std::string_view assetName) const {
    std::string packageName = PackageHelper().GetPackageName(assetName);
    if (packageName.empty()) throw FrameworkException("AssetPackage is invalid.");
    return packageName;
}

void AssetManager::Shutdown() {
    // The list is emptied before the loop, so a release that adds or removes held handles cannot
    // upset the iteration.
    std::vector<Held> held = std::exchange(mGameLifeCircleHold, {});
    for (const Held& entry : held) {
        // A pooled handle may have gone back to its pool since it was added. Its record is asked
        // first, and the handle is not touched when the record is no longer valid.
        if (entry.pooled && !entry.record.IsValid()) continue;
        // A handle already released by its owner is skipped, so it is not released twice.
        if (entry.handle->IsValid()) entry.handle->Release();
    }
    // Makes a second Shutdown harmless: the list is empty by then and the helper gone. The package
    // helper stays, so package queries still work afterwards while loads throw.
    if (!mAssetHelper) return;
    mAssetHelper->Destroy();
    mAssetHelper.reset();
}

void AssetManager::ReleaseUnused() { AssetHelper().ReleaseUnusedAssets(); }

void AssetManager::Init(std::shared_ptr<IAssetHelper> assetHelper, std::shared_ptr<IPackageHelper> packageHelper,
                        Asset::PlayMode playMode, std::string_view serverUrl) {
    mAssetHelper = std::move(assetHelper);
    mPackageHelper = std::move(packageHelper);
    // Checked after both members are stored: a null asset helper throws here, before the play mode
    // changes. A null package helper goes unnoticed until the first call that needs it.
    IAssetHelper& helper = AssetHelper();
    // Hands over the value chosen before Init, when there was no helper to take it, and does so
    // before the helper starts up.
    helper.SetSyncLoadAssetInAsyncLoadBundle(mSyncLoadAssetInAsyncLoadBundle);
    mPlayMode = playMode;
    helper.Init(playMode, serverUrl);
}

void AssetManager::SetDecryptionHelper(const Type* decryptionHelperType) {
    AssetHelper().SetDecryptionHelper(decryptionHelperType);
}

void AssetManager::SetHostServerUrl(std::string_view serverUrl, std::string_view fallbackServerUrl) {
    AssetHelper().SetHostServerUrl(serverUrl, fallbackServerUrl);
}

void AssetManager::ChangePlayMode(Asset::PlayMode playMode) {
    // Fetched first, so that without a helper the call throws and mPlayMode keeps its old value.
    IAssetHelper& helper = AssetHelper();
    mPlayMode = playMode;
    helper.ChangePlayMode(playMode);
}

std::shared_ptr<IInitPackageOperation> AssetManager::InitPackage(std::string_view packageName) {
    return AssetHelper().InitPackage(packageName);
}

bool AssetManager::GetDefaultPackageName(std::string& packageName) {
    return PackageHelper().GetDefaultPackageName(packageName);
}

bool AssetManager::IsValidPackageName(std::string_view packageName) {
    return PackageHelper().IsValidPackageName(packageName);
}

bool AssetManager::GetPackageVersion(std::string_view packageName, std::string& packageVersion) {
    return PackageHelper().GetPackageVersion(packageName, packageVersion);
}

// Returns the helper's answer as it is, even when empty. The image controls rely on this: they
// give up quietly on an empty package, where ResolvePackage would throw.
std::string AssetManager::GetPackageName(std::string_view assetName) {
    return PackageHelper().GetPackageName(assetName);
}

IAssetHandleBase* AssetManager::LoadAssetSyncTyped(const Type& type, std::string_view packageName,
                                                   std::string_view assetName) {
    return AssetHelper().LoadAssetSyncTyped(type, packageName, assetName);
}

IAssetHandleBase* AssetManager::LoadAssetSyncTyped(const Type& type, std::string_view assetName) {
    // The extra argument selects the overload with a package. The string returned by
    // ResolvePackage lives until the whole call ends, so the view of it stays valid; the other
    // loads by asset name work the same way.
    return LoadAssetSyncTyped(type, ResolvePackage(assetName), assetName);
}

IAssetHandleBase* AssetManager::LoadAssetAsyncTyped(const Type& type, std::string_view packageName,
                                                    std::string_view assetName, SharedObject userData) {
    // The user data is taken by value and moved along each step, so passing it through costs no
    // further copies.
    return AssetHelper().LoadAssetAsyncTyped(type, packageName, assetName, std::move(userData));
}

IAssetHandleBase* AssetManager::LoadAssetAsyncTyped(const Type& type, std::string_view assetName,
                                                    SharedObject userData) {
    return LoadAssetAsyncTyped(type, ResolvePackage(assetName), assetName, std::move(userData));
}

// Gives the untyped AssetHandle where the Typed calls give an IAssetHandleBase; the asset helper
// has a separate call for each.
AssetHandle* AssetManager::LoadAssetSync(const Type& type, std::string_view packageName, std::string_view assetName) {
    return AssetHelper().LoadAssetSync(type, packageName, assetName);
}

AssetHandle* AssetManager::LoadAssetSync(const Type& type, std::string_view assetName) {
    return LoadAssetSync(type, ResolvePackage(assetName), assetName);
}

AssetHandle* AssetManager::LoadAssetAsync(const Type& type, std::string_view packageName, std::string_view assetName,
                                          SharedObject userData) {
    return AssetHelper().LoadAssetAsync(type, packageName, assetName, std::move(userData));
}

AssetHandle* AssetManager::LoadAssetAsync(const Type& type, std::string_view assetName, SharedObject userData) {
    return LoadAssetAsync(type, ResolvePackage(assetName), assetName, std::move(userData));
}

// Sub-asset loads mirror the asset loads above but go to the helper's own sub-asset calls, whose
// handles are asked for sprites and the like by name.
IAssetHandleBase* AssetManager::LoadSubAssetSyncTyped(const Type& type, std::string_view packageName,
                                                      std::string_view assetName) {
    return AssetHelper().LoadSubAssetSyncTyped(type, packageName, assetName);
}

IAssetHandleBase* AssetManager::LoadSubAssetSyncTyped(const Type& type, std::string_view assetName) {
    return LoadSubAssetSyncTyped(type, ResolvePackage(assetName), assetName);
}

IAssetHandleBase* AssetManager::LoadSubAssetAsyncTyped(const Type& type, std::string_view packageName,
                                                       std::string_view assetName, SharedObject userData) {
    return AssetHelper().LoadSubAssetAsyncTyped(type, packageName, assetName, std::move(userData));
}

IAssetHandleBase* AssetManager::LoadSubAssetAsyncTyped(const Type& type, std::string_view assetName,
                                                       SharedObject userData) {
    return LoadSubAssetAsyncTyped(type, ResolvePackage(assetName), assetName, std::move(userData));
}

AssetHandle* AssetManager::LoadSubAssetSync(const Type& type, std::string_view packageName,
                                            std::string_view assetName) {
    return AssetHelper().LoadSubAssetSync(type, packageName, assetName);
}

AssetHandle* AssetManager::LoadSubAssetSync(const Type& type, std::string_view assetName) {
    return LoadSubAssetSync(type, ResolvePackage(assetName), assetName);
}

AssetHandle* AssetManager::LoadSubAssetAsync(const Type& type, std::string_view packageName,
                                             std::string_view assetName, SharedObject userData) {
    return AssetHelper().LoadSubAssetAsync(type, packageName, assetName, std::move(userData));
}

AssetHandle* AssetManager::LoadSubAssetAsync(const Type& type, std::string_view assetName, SharedObject userData) {
    return LoadSubAssetAsync(type, ResolvePackage(assetName), assetName, std::move(userData));
}

// Takes the package as given and does no lookup. With suspendLoad set, the scene waits until
// UnSuspend is called on the handle.
AssetHandle* AssetManager::LoadSceneAsync(std::string_view packageName, std::string_view assetName,
                                          Scene::LoadSceneMode loadSceneMode, bool suspendLoad,
                                          SharedObject userData) {
    return AssetHelper().LoadSceneAsync(packageName, assetName, loadSceneMode, suspendLoad, std::move(userData));
}

// The type plays no part: the handle knows how to release itself. Null is ignored, so callers may
// pass a handle they never got.
void AssetManager::UnLoadAssetTyped(const Type&, IAssetHandleBase* handle) {
    if (handle != nullptr) handle->Release();
}

void AssetManager::UnLoadAsset(AssetHandle* handle) {
    if (handle != nullptr) handle->Release();
}

void AssetManager::UnloadUnusedAssets(std::string_view packageName) { AssetHelper().UnloadUnusedAssets(packageName); }

std::shared_ptr<IUpdatePackageVersionOperation> AssetManager::UpdatePackageVersion(std::string_view packageName) {
    return AssetHelper().UpdatePackageVersion(packageName);
}

std::shared_ptr<IUpdatePackageManifestOperation> AssetManager::UpdatePackageManifest(
    std::string_view packageName, std::string_view packageVersion, bool forceOnSameVersion) {
    return AssetHelper().UpdatePackageManifest(packageName, packageVersion, forceOnSameVersion);
}

std::shared_ptr<IPackageDownloaderOperation> AssetManager::DownloadPackage(std::string_view packageName) {
    // Passes nullopt, meaning that no tags were given, which the overload below hands on
    // unchanged; an empty set of tags would be a different value.
    return DownloadPackage(std::nullopt, packageName);
}

std::shared_ptr<IPackageDownloaderOperation> AssetManager::DownloadPackage(const Tags& tags,
                                                                           std::string_view packageName) {
    return AssetHelper().DownloadPackage(tags, packageName);
}

bool AssetManager::TryGetSpriteAssignedAtlasName(std::string_view packageName, std::string_view spriteName,
                                                 std::string& atlasName) {
    return AssetHelper().TryGetSpriteAssignedAtlasName(packageName, spriteName, atlasName);
}

bool AssetManager::IsAssetValid(std::string_view packageName, std::string_view assetName) {
    // Tested here and not through PackageHelper(), so the exception names the asset that was asked
    // about.
    if (!mPackageHelper) throw FrameworkException("IsAssetValid: " + std::string(assetName));
    // Comes before the asset helper is needed: an asset that no package holds is simply not valid,
    // even when no asset helper is set.
    if (packageName.empty()) return false;
    return AssetHelper().IsAssetValid(packageName, assetName);
}

bool AssetManager::IsAssetValid(std::string_view assetName) {
    if (!mPackageHelper) throw FrameworkException("IsAssetValid: " + std::string(assetName));
    // An empty lookup result is passed on as it is, and the overload above turns it into false.
    // ResolvePackage would throw here instead.
    return IsAssetValid(mPackageHelper->GetPackageName(assetName), assetName);
}

bool AssetManager::SyncLoadAssetInAsyncLoadBundle() const {
    // The helper's own value wins while there is one; before Init and after Shutdown the stored
    // one answers.
    return mAssetHelper ? mAssetHelper->SyncLoadAssetInAsyncLoadBundle() : mSyncLoadAssetInAsyncLoadBundle;
}

void AssetManager::SetSyncLoadAssetInAsyncLoadBundle(bool value) {
    // Stored even when a helper exists, so the next Init can give it to a new one. Set to true
    // before Init, it is kept here and passed on there.
    mSyncLoadAssetInAsyncLoadBundle = value;
    if (mAssetHelper) mAssetHelper->SetSyncLoadAssetInAsyncLoadBundle(value);
}

// Hands a handle to the manager until Shutdown. Returns false, with nothing added, for null, for a
// handle that is no longer valid and for one already on the list.
bool AssetManager::AddToGameLifeCircleHold(AssetHandle* handle) {
    if (handle == nullptr || !handle->IsValid()) return false;
    const auto held = std::find_if(mGameLifeCircleHold.begin(), mGameLifeCircleHold.end(),
                                   [handle](const Held& entry) { return entry.handle == handle; });
    if (held != mGameLifeCircleHold.end()) return false;
    // Not every handle is a pooled record. For one that is not, the cast gives null and the entry
    // is marked as not pooled, so Shutdown does not consult its record.
    auto* record = dynamic_cast<IReference*>(handle);
    mGameLifeCircleHold.push_back({handle, RecordHandle<IReference>(record), record != nullptr});
    return true;
}

// Takes the handle off the list without releasing it, which is then up to the caller again. Only
// addresses are compared, so the handle itself is not touched.
bool AssetManager::RemoveFromGameLifeCircleHold(AssetHandle* handle) {
    const auto held = std::find_if(mGameLifeCircleHold.begin(), mGameLifeCircleHold.end(),
                                   [handle](const Held& entry) { return entry.handle == handle; });
    if (held == mGameLifeCircleHold.end()) return false;
    mGameLifeCircleHold.erase(held);
    return true;
}

}  // namespace Framework::Asset
