#pragma once

#include "framework/base/Object.h"
#include "framework/scene/ISceneHandle.h"

#include <memory>
#include <string>
#include <string_view>

namespace Framework::Scene {

class SceneManager;

// A scene request of the scene manager; not pooled. Also a routine step
// (pending while the load is) and an awaitable (Task). The manager passes
// the handle as its asset load's user data, so the load keeps it alive for
// as long as its completion hook can fire.
class SceneHandle final : public Object,
                          public ISceneHandle,
                          public IRoutine,
                          public std::enable_shared_from_this<SceneHandle> {
public:
    static std::shared_ptr<SceneHandle> Create(Asset::AssetHandle* assetHandle, std::string_view packageName,
                                               std::string_view sceneName, bool isMainScene, bool suppendLoad,
                                               SharedObject userData);

    SceneHandle() = default;
    SceneHandle(const SceneHandle&) = delete;
    SceneHandle& operator=(const SceneHandle&) = delete;

    const std::string& PackageName() const override { return mPackageName; }
    const std::string& Name() const override { return mName; }
    const std::string& Error() const override;
    float Progress() const override;
    bool IsDone() const override;
    bool IsValid() const override;
    bool IsMainScene() const override { return mIsMainScene; }
    bool SuppendedLoad() const override { return mSuppendLoad; }
    bool CanUnSuppended() const override;
    Completion<> Task() const override { return mValueTaskSource; }
    void AddCompleted(CompletedHandler handler) override;
    void RemoveCompleted(CompletedHandler handler) override { mCompleted.Remove(handler); }
    const SharedObject& UserData() const override { return mUserData; }
    IRoutine* GetEnumerator() override { return this; }
    bool UnSuspend() override;
    void Release() override;
    Asset::AssetHandle* AssetHandle() const override { return mAssetHandle; }
    void ActivateScene() override;

    bool MoveNext() override { return !IsDone(); }

    // Unhooks from the previous asset handle and hooks to this one.
    void SetAssetHandle(Asset::AssetHandle* assetHandle);
    // Releases the asset handle and forgets it.
    void ReleaseAsset();
    // Ends a request that will never start: done, with `error`.
    void Fail(std::string error);

private:
    void OnAssetCompleted(Asset::AssetHandle* assetHandle);
    void Finish();

    std::string mPackageName;
    std::string mName;
    SharedObject mUserData;
    Asset::AssetHandle* mAssetHandle = nullptr;
    MulticastDelegate<void(ISceneHandle*)> mCompleted;
    bool mIsMainScene = false;
    bool mSuppendLoad = false;
    // Set only for a request that ended without an asset load.
    std::string mError;
    bool mFailed = false;
    Completion<> mValueTaskSource;
};

}  // namespace Framework::Scene
