#pragma once

#include "framework/asset/AssetHandle.h"
#include "framework/asset/IAssetHandle.h"
#include "framework/asset/IAssetHelper.h"
#include "framework/asset/IPackageHelper.h"
#include "framework/base/Delegate.h"
#include "framework/base/Reference.h"
#include "support/FakePackageOperations.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Framework::Testing {

class FakeAssetHelper;

// How the fake finishes the loads it starts.
enum class FakeCompletion {
    AtOnce,     // done before the load returns
    NextFrame,  // done by the next FakeAssetHelper::NextFrame
    OnDemand,   // done by FakeAssetHelper::Complete
    WithError,  // done at once with an error
};

// One pooled handle for every load form, as the engine side's is.
class FakeAssetHandle final : public IReference,
                              public Asset::AssetHandle,
                              public Asset::IAssetHandleBase,
                              public IRoutine {
public:
    const std::string& PackageName() const override { return mPackageName; }
    const std::string& AssetName() const override { return mAssetName; }
    std::int32_t Priority() const override { return mPriority; }
    void SetPriority(std::int32_t priority) { mPriority = priority; }
    const std::string& Error() const override { return mError; }
    float Progress() const override { return IsDone() ? 1.0f : 0.0f; }
    bool IsDone() const override { return mDone.IsDone(); }
    bool IsValid() const override { return mReferenced; }
    Completion<> Task() const override { return mDone; }
    void AddCompleted(Asset::AssetHandle::CompletedHandler handler) override;
    void RemoveCompleted(Asset::AssetHandle::CompletedHandler handler) override { mCompleted.Remove(handler); }
    void AddCompleted(Asset::IAssetHandleBase::CompletedHandler handler) override;
    void RemoveCompleted(Asset::IAssetHandleBase::CompletedHandler handler) override {
        mTypedCompleted.Remove(handler);
    }
    // Back to the pool; a second release does nothing.
    void Release() override;
    const SharedObject& GetObject() const override { return mObject; }
    const SharedObject& LoadedObject() const override { return mObject; }
    const SharedObject& UserData() const override { return mUserData; }
    SharedObject GetSubAssetObject(const Type& type, std::string_view subAssetName) const override;
    std::vector<SharedObject> GetSubAssetObjects(const Type& type) const override;
    IRoutine* GetEnumerator() override { return this; }
    bool UnSuspend() override { return true; }
    std::int32_t InstanceId() const override { return mInstanceId; }
    void SetInstanceId(std::int32_t instanceId) override { mInstanceId = instanceId; }
    bool IsReferenced() const override { return mReferenced; }

    bool MoveNext() override { return !IsDone(); }
    void Clear() override;

    // Makes the next Release throw after the handle went back to the pool.
    void FailNextRelease() { mFailRelease = true; }

private:
    friend class FakeAssetHelper;

    void Finish();

    FakeAssetHelper* mHelper = nullptr;
    std::string mPackageName;
    std::string mAssetName;
    std::string mError;
    SharedObject mObject;
    SharedObject mUserData;
    std::vector<std::pair<std::string, SharedObject>> mSubAssets;
    Completion<> mDone;
    MulticastDelegate<void(Asset::AssetHandle*)> mCompleted;
    MulticastDelegate<void(Asset::IAssetHandleBase*)> mTypedCompleted;
    std::int32_t mInstanceId = 0;
    std::int32_t mPriority = 0;
    bool mReferenced = false;
    bool mFailRelease = false;
};

// Serves objects made in code, per package and asset, and records what it
// was asked. A load of an asset it does not hold ends with an error.
class FakeAssetHelper : public Asset::IAssetHelper {
public:
    using IAssetHelper::LoadAssetAsync;
    using IAssetHelper::LoadAssetSync;
    using IAssetHelper::LoadSubAssetAsync;
    using IAssetHelper::LoadSubAssetSync;

    ~FakeAssetHelper() override;

    void Add(std::string packageName, std::string assetName, SharedObject object);
    void AddSubAsset(std::string packageName, std::string assetName, std::string subAssetName, SharedObject object);
    void SetCompletion(FakeCompletion mode) { mMode = mode; }

    // Finishes the loads started in NextFrame mode before this call, and
    // moves scripted package operations on by one frame.
    void NextFrame();
    // With scripts on, the package operations are scripted fakes; off, they
    // answer none.
    void EnablePackageScripts() { mScriptsOn = true; }
    FakePackageScripts& Scripts() { return mScripts; }
    // Finishes every load waiting in OnDemand mode.
    void Complete();

    // Handles made and not yet released.
    int LiveHandles() const { return mLive; }
    // "package/asset" of each release, in order.
    const std::vector<std::string>& Releases() const { return mReleases; }
    // One line per call that reached the helper, and per release.
    const std::vector<std::string>& Calls() const { return mCalls; }
    int Destroyed() const { return mDestroyed; }
    // Run by a release of a handle whose InstanceId is not 0, as the engine
    // side reports such releases to the instance tracker.
    std::function<void(std::int32_t)> onReleaseWithInstance;

    void Init(Asset::PlayMode playMode, std::string_view serverUrl) override;
    void SetDecryptionHelper(const Type* decryptionHelperType) override;
    void SetHostServerUrl(std::string_view serverUrl, std::string_view fallbackServerUrl) override;
    void ChangePlayMode(Asset::PlayMode playMode) override;
    std::shared_ptr<Asset::IInitPackageOperation> InitPackage(std::string_view packageName) override;
    Asset::IAssetHandleBase* LoadAssetSyncTyped(const Type& type, std::string_view packageName,
                                                std::string_view assetName) override;
    Asset::IAssetHandleBase* LoadAssetAsyncTyped(const Type& type, std::string_view packageName,
                                                 std::string_view assetName, SharedObject userData) override;
    Asset::AssetHandle* LoadAssetSync(const Type& type, std::string_view packageName,
                                      std::string_view assetName) override;
    Asset::AssetHandle* LoadAssetAsync(const Type& type, std::string_view packageName, std::string_view assetName,
                                       SharedObject userData) override;
    Asset::IAssetHandleBase* LoadSubAssetSyncTyped(const Type& type, std::string_view packageName,
                                                   std::string_view assetName) override;
    Asset::IAssetHandleBase* LoadSubAssetAsyncTyped(const Type& type, std::string_view packageName,
                                                    std::string_view assetName, SharedObject userData) override;
    Asset::AssetHandle* LoadSubAssetSync(const Type& type, std::string_view packageName,
                                         std::string_view assetName) override;
    Asset::AssetHandle* LoadSubAssetAsync(const Type& type, std::string_view packageName, std::string_view assetName,
                                          SharedObject userData) override;
    Asset::IRawFileHandle* LoadRawAssetSync(std::string_view packageName, std::string_view location) override;
    Asset::IRawFileHandle* LoadRawAssetAsync(std::string_view packageName, std::string_view location,
                                             SharedObject userData) override;
    Asset::AssetHandle* LoadSceneAsync(std::string_view packageName, std::string_view assetName,
                                       Scene::LoadSceneMode loadSceneMode, bool suspendLoad,
                                       SharedObject userData) override;
    void ReleaseUnusedAssets() override;
    void UnloadUnusedAssets(std::string_view packageName) override;
    void Destroy() override;
    std::shared_ptr<Asset::IUpdatePackageVersionOperation> UpdatePackageVersion(std::string_view packageName) override;
    std::shared_ptr<Asset::IUpdatePackageManifestOperation> UpdatePackageManifest(std::string_view packageName,
                                                                                  std::string_view packageVersion,
                                                                                  bool forceOnSameVersion) override;
    std::shared_ptr<Asset::IPackageDownloaderOperation> DownloadPackage(const Tags& tags,
                                                                        std::string_view packageName) override;
    bool TryGetSpriteAssignedAtlasName(std::string_view packageName, std::string_view spriteName,
                                       std::string& atlasName) override;
    bool IsAssetValid(std::string_view packageName, std::string_view assetName) override;
    bool SyncLoadAssetInAsyncLoadBundle() const override { return mSyncLoad; }
    void SetSyncLoadAssetInAsyncLoadBundle(bool value) override;

private:
    friend class FakeAssetHandle;

    struct Entry {
        SharedObject object;
        std::vector<std::pair<std::string, SharedObject>> subAssets;
    };

    FakeAssetHandle* Load(std::string_view form, std::string_view packageName, std::string_view assetName,
                          SharedObject userData, bool sync);
    void Record(std::string line) { mCalls.push_back(std::move(line)); }

    std::map<std::string, Entry, std::less<>> mAssets;  // "package/asset"
    std::vector<RecordHandle<FakeAssetHandle>> mWaitingFrame;
    std::vector<RecordHandle<FakeAssetHandle>> mWaitingDemand;
    std::vector<std::string> mReleases;
    std::vector<std::string> mCalls;
    FakeCompletion mMode = FakeCompletion::AtOnce;
    int mLive = 0;
    int mDestroyed = 0;
    bool mSyncLoad = false;
    bool mScriptsOn = false;
    FakePackageScripts mScripts;
};

// Packages and the assets they list, filled by the test.
class FakePackageHelper : public Asset::IPackageHelper {
public:
    std::string defaultPackage;
    std::map<std::string, std::string, std::less<>> versions;         // package → version
    std::map<std::string, std::string, std::less<>> packageOfAsset;   // asset → package

    bool GetDefaultPackageName(std::string& packageName) override;
    bool IsValidPackageName(std::string_view packageName) override;
    bool GetPackageVersion(std::string_view packageName, std::string& packageVersion) override;
    std::string GetPackageName(std::string_view assetName) override;
};

}  // namespace Framework::Testing
