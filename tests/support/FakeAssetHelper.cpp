#include "support/FakeAssetHelper.h"

#include "framework/reference/ReferencePool.h"

#include <stdexcept>
#include <utility>

namespace Framework::Testing {

namespace {

std::string Key(std::string_view packageName, std::string_view assetName) {
    return std::string(packageName) + "/" + std::string(assetName);
}

}  // namespace

void FakeAssetHandle::AddCompleted(Asset::AssetHandle::CompletedHandler handler) {
    if (!handler) return;
    if (IsDone()) {
        handler(this);
        return;
    }
    mCompleted.Add(handler);
}

void FakeAssetHandle::AddCompleted(Asset::IAssetHandleBase::CompletedHandler handler) {
    if (!handler) return;
    if (IsDone()) {
        handler(this);
        return;
    }
    mTypedCompleted.Add(handler);
}

void FakeAssetHandle::Release() {
    if (!mReferenced) return;
    FakeAssetHelper* helper = mHelper;
    const std::int32_t instanceId = std::exchange(mInstanceId, 0);
    const bool fail = mFailRelease;
    helper->mReleases.push_back(Key(mPackageName, mAssetName));
    helper->Record("Release " + Key(mPackageName, mAssetName));
    --helper->mLive;
    if (instanceId != 0 && helper->onReleaseWithInstance) helper->onReleaseWithInstance(instanceId);
    ReferencePool::Release(this);
    if (fail) throw std::runtime_error("release failed");
}

SharedObject FakeAssetHandle::GetSubAssetObject(const Type& type, std::string_view subAssetName) const {
    for (const auto& [name, object] : mSubAssets) {
        if (name == subAssetName && object.GetType() != nullptr && type.IsAssignableFrom(*object.GetType())) {
            return object;
        }
    }
    return {};
}

std::vector<SharedObject> FakeAssetHandle::GetSubAssetObjects(const Type& type) const {
    std::vector<SharedObject> result;
    for (const auto& [name, object] : mSubAssets) {
        if (object.GetType() != nullptr && type.IsAssignableFrom(*object.GetType())) result.push_back(object);
    }
    return result;
}

void FakeAssetHandle::Clear() {
    mHelper = nullptr;
    mPackageName.clear();
    mAssetName.clear();
    mError.clear();
    mObject = {};
    mUserData = {};
    mSubAssets.clear();
    mDone = Completion<>();
    mCompleted.Clear();
    mTypedCompleted.Clear();
    mInstanceId = 0;
    mPriority = 0;
    mReferenced = false;
    mFailRelease = false;
}

void FakeAssetHandle::Finish() {
    const RecordHandle<FakeAssetHandle> self(this);
    mDone.TrySetResult();
    if (!self) return;
    mCompleted.Invoke(this);
    if (!self) return;
    mTypedCompleted.Invoke(this);
}

FakeAssetHelper::~FakeAssetHelper() = default;

void FakeAssetHelper::Add(std::string packageName, std::string assetName, SharedObject object) {
    mAssets[Key(packageName, assetName)].object = std::move(object);
}

void FakeAssetHelper::AddSubAsset(std::string packageName, std::string assetName, std::string subAssetName,
                                  SharedObject object) {
    mAssets[Key(packageName, assetName)].subAssets.emplace_back(std::move(subAssetName), std::move(object));
}

void FakeAssetHelper::NextFrame() {
    for (const auto& handle : std::exchange(mWaitingFrame, {})) {
        if (handle) handle->Finish();
    }
    mScripts.Tick();
}

void FakeAssetHelper::Complete() {
    for (const auto& handle : std::exchange(mWaitingDemand, {})) {
        if (handle) handle->Finish();
    }
}

FakeAssetHandle* FakeAssetHelper::Load(std::string_view form, std::string_view packageName,
                                       std::string_view assetName, SharedObject userData, bool sync) {
    static const bool registered = [] {
        RegisterType<FakeAssetHandle, IReference>("Framework.Testing.FakeAssetHandle");
        return true;
    }();
    (void)registered;
    Record(std::string(form) + " " + Key(packageName, assetName));
    auto* handle = ReferencePool::Acquire<FakeAssetHandle>();
    handle->mHelper = this;
    handle->mPackageName = packageName;
    handle->mAssetName = assetName;
    handle->mUserData = std::move(userData);
    handle->mReferenced = true;
    ++mLive;
    const auto found = mAssets.find(Key(packageName, assetName));
    if (found == mAssets.end()) {
        handle->mError = "no asset " + Key(packageName, assetName);
    } else if (mMode == FakeCompletion::WithError) {
        handle->mError = "load failed";
    } else {
        handle->mObject = found->second.object;
        handle->mSubAssets = found->second.subAssets;
    }
    if (sync || mMode == FakeCompletion::AtOnce || mMode == FakeCompletion::WithError || !handle->mError.empty()) {
        handle->Finish();
    } else if (mMode == FakeCompletion::NextFrame) {
        mWaitingFrame.emplace_back(handle);
    } else {
        mWaitingDemand.emplace_back(handle);
    }
    return handle;
}

void FakeAssetHelper::Init(Asset::PlayMode playMode, std::string_view serverUrl) {
    Record("Init " + std::to_string(static_cast<int>(playMode)) + " " + std::string(serverUrl));
}

void FakeAssetHelper::SetDecryptionHelper(const Type* decryptionHelperType) {
    Record("SetDecryptionHelper " + (decryptionHelperType ? decryptionHelperType->FullName() : std::string("none")));
}

void FakeAssetHelper::SetHostServerUrl(std::string_view serverUrl, std::string_view fallbackServerUrl) {
    Record("SetHostServerUrl " + std::string(serverUrl) + " " + std::string(fallbackServerUrl));
}

void FakeAssetHelper::ChangePlayMode(Asset::PlayMode playMode) {
    Record("ChangePlayMode " + std::to_string(static_cast<int>(playMode)));
}

std::shared_ptr<Asset::IInitPackageOperation> FakeAssetHelper::InitPackage(std::string_view packageName) {
    Record("InitPackage " + std::string(packageName));
    if (mScriptsOn) return mScripts.Make(mScripts.init, std::string(packageName), false);
    return nullptr;
}

Asset::IAssetHandleBase* FakeAssetHelper::LoadAssetSyncTyped(const Type&, std::string_view packageName,
                                                             std::string_view assetName) {
    return Load("LoadAssetSync<T>", packageName, assetName, {}, true);
}

Asset::IAssetHandleBase* FakeAssetHelper::LoadAssetAsyncTyped(const Type&, std::string_view packageName,
                                                              std::string_view assetName, SharedObject userData) {
    return Load("LoadAssetAsync<T>", packageName, assetName, std::move(userData), false);
}

Asset::AssetHandle* FakeAssetHelper::LoadAssetSync(const Type&, std::string_view packageName,
                                                   std::string_view assetName) {
    return Load("LoadAssetSync", packageName, assetName, {}, true);
}

Asset::AssetHandle* FakeAssetHelper::LoadAssetAsync(const Type&, std::string_view packageName,
                                                    std::string_view assetName, SharedObject userData) {
    return Load("LoadAssetAsync", packageName, assetName, std::move(userData), false);
}

Asset::IAssetHandleBase* FakeAssetHelper::LoadSubAssetSyncTyped(const Type&, std::string_view packageName,
                                                                std::string_view assetName) {
    return Load("LoadSubAssetSync<T>", packageName, assetName, {}, true);
}

Asset::IAssetHandleBase* FakeAssetHelper::LoadSubAssetAsyncTyped(const Type&, std::string_view packageName,
                                                                 std::string_view assetName, SharedObject userData) {
    return Load("LoadSubAssetAsync<T>", packageName, assetName, std::move(userData), false);
}

Asset::AssetHandle* FakeAssetHelper::LoadSubAssetSync(const Type&, std::string_view packageName,
                                                      std::string_view assetName) {
    return Load("LoadSubAssetSync", packageName, assetName, {}, true);
}

Asset::AssetHandle* FakeAssetHelper::LoadSubAssetAsync(const Type&, std::string_view packageName,
                                                       std::string_view assetName, SharedObject userData) {
    return Load("LoadSubAssetAsync", packageName, assetName, std::move(userData), false);
}

Asset::IRawFileHandle* FakeAssetHelper::LoadRawAssetSync(std::string_view packageName, std::string_view location) {
    Record("LoadRawAssetSync " + Key(packageName, location));
    return nullptr;
}

Asset::IRawFileHandle* FakeAssetHelper::LoadRawAssetAsync(std::string_view packageName, std::string_view location,
                                                          SharedObject) {
    Record("LoadRawAssetAsync " + Key(packageName, location));
    return nullptr;
}

Asset::AssetHandle* FakeAssetHelper::LoadSceneAsync(std::string_view packageName, std::string_view assetName,
                                                    Scene::LoadSceneMode, bool, SharedObject userData) {
    return Load("LoadSceneAsync", packageName, assetName, std::move(userData), false);
}

void FakeAssetHelper::ReleaseUnusedAssets() { Record("ReleaseUnusedAssets"); }

void FakeAssetHelper::UnloadUnusedAssets(std::string_view packageName) {
    Record("UnloadUnusedAssets " + std::string(packageName));
}

void FakeAssetHelper::Destroy() {
    Record("Destroy");
    ++mDestroyed;
}

std::shared_ptr<Asset::IUpdatePackageVersionOperation> FakeAssetHelper::UpdatePackageVersion(
    std::string_view packageName) {
    Record("UpdatePackageVersion " + std::string(packageName));
    if (mScriptsOn) return mScripts.Make(mScripts.version, std::string(packageName), false);
    return nullptr;
}

std::shared_ptr<Asset::IUpdatePackageManifestOperation> FakeAssetHelper::UpdatePackageManifest(
    std::string_view packageName, std::string_view packageVersion, bool forceOnSameVersion) {
    Record("UpdatePackageManifest " + std::string(packageName) + " " + std::string(packageVersion) +
           (forceOnSameVersion ? " forced" : ""));
    if (mScriptsOn) return mScripts.Make(mScripts.manifest, std::string(packageName), false);
    return nullptr;
}

std::shared_ptr<Asset::IPackageDownloaderOperation> FakeAssetHelper::DownloadPackage(const Tags& tags,
                                                                                     std::string_view packageName) {
    std::string line = "DownloadPackage " + std::string(packageName);
    if (!tags) line += " all";
    for (const std::string& tag : tags.value_or(std::vector<std::string>{})) line += " " + tag;
    Record(std::move(line));
    if (mScriptsOn) return mScripts.Make(mScripts.download, std::string(packageName), true);
    return nullptr;
}

bool FakeAssetHelper::TryGetSpriteAssignedAtlasName(std::string_view packageName, std::string_view spriteName,
                                                    std::string& atlasName) {
    Record("TryGetSpriteAssignedAtlasName " + Key(packageName, spriteName));
    atlasName.clear();
    return false;
}

bool FakeAssetHelper::IsAssetValid(std::string_view packageName, std::string_view assetName) {
    Record("IsAssetValid " + Key(packageName, assetName));
    return mAssets.contains(Key(packageName, assetName));
}

void FakeAssetHelper::SetSyncLoadAssetInAsyncLoadBundle(bool value) {
    Record(std::string("SetSyncLoadAssetInAsyncLoadBundle ") + (value ? "true" : "false"));
    mSyncLoad = value;
}

bool FakePackageHelper::GetDefaultPackageName(std::string& packageName) {
    packageName = defaultPackage;
    return !defaultPackage.empty();
}

bool FakePackageHelper::IsValidPackageName(std::string_view packageName) { return versions.contains(packageName); }

bool FakePackageHelper::GetPackageVersion(std::string_view packageName, std::string& packageVersion) {
    const auto found = versions.find(packageName);
    if (found == versions.end()) return false;
    packageVersion = found->second;
    return true;
}

std::string FakePackageHelper::GetPackageName(std::string_view assetName) {
    const auto found = packageOfAsset.find(assetName);
    return found == packageOfAsset.end() ? std::string() : found->second;
}

}  // namespace Framework::Testing
