/*
 * Gives callers their view of one scene request, which may start without an asset load and get one
 * later through SetAssetHandle. While an asset handle is attached, progress, error and completion
 * are read from it; without one, mFailed and mError decide. The asset's completion and Fail both
 * end in Finish, which completes the task and then calls the subscribers.
 */
#include "framework/scene/SceneHandle.h"

#include "framework/asset/IAssetSceneOpHandle.h"
#include "framework/module/FrameworkManager.h"
#include "framework/scene/ISceneManager.h"

#include <utility>

namespace Framework::Scene {

namespace {
// Error returns a reference, so the case without an error needs a string that outlives the call.
const std::string kNoError;
}  // namespace

std::shared_ptr<SceneHandle> SceneHandle::Create(Asset::AssetHandle* assetHandle, std::string_view packageName,
                                                 std::string_view sceneName, bool isMainScene, bool suppendLoad,
                                                 SharedObject userData) {
    auto handle = std::make_shared<SceneHandle>();
    handle->mPackageName = packageName;
    handle->mName = sceneName;
    handle->mIsMainScene = isMainScene;
    handle->mSuppendLoad = suppendLoad;
    handle->mUserData = std::move(userData);
    if (assetHandle != nullptr) handle->SetAssetHandle(assetHandle);
    return handle;
}

const std::string& SceneHandle::Error() const {
    if (mAssetHandle != nullptr) return mAssetHandle->Error();
    return mFailed ? mError : kNoError;
}

float SceneHandle::Progress() const { return mAssetHandle != nullptr ? mAssetHandle->Progress() : 0.0f; }

bool SceneHandle::IsDone() const { return mAssetHandle != nullptr ? mAssetHandle->IsDone() : mFailed; }

bool SceneHandle::IsValid() const { return mAssetHandle != nullptr && mAssetHandle->IsValid(); }

bool SceneHandle::CanUnSuppended() const {
    // A valid handle at 0.5 gives false and at 0.9 gives true; an invalid one gives false at any
    // progress.
    return mAssetHandle != nullptr && mAssetHandle->IsValid() && mAssetHandle->Progress() >= 0.9f;
}

void SceneHandle::AddCompleted(CompletedHandler handler) {
    if (!handler) return;
    if (IsDone()) {
        handler(this);
        return;
    }
    mCompleted.Add(handler);
}

bool SceneHandle::UnSuspend() { return mAssetHandle != nullptr && mAssetHandle->UnSuspend(); }

void SceneHandle::Release() {
    // shared_from_this needs a shared_ptr owner, which Create provides.
    if (auto* manager = FrameworkManager::GetManager<ISceneManager>()) manager->UnloadScene(shared_from_this());
}

void SceneHandle::ActivateScene() {
    if (auto* op = dynamic_cast<Asset::IAssetSceneOpHandle*>(mAssetHandle)) op->Activate();
}

void SceneHandle::SetAssetHandle(Asset::AssetHandle* assetHandle) {
    const auto hook = MakeDelegate<&SceneHandle::OnAssetCompleted>(this);
    if (mAssetHandle != nullptr) mAssetHandle->RemoveCompleted(hook);
    mAssetHandle = assetHandle;
    if (mAssetHandle != nullptr) mAssetHandle->AddCompleted(hook);
}

void SceneHandle::ReleaseAsset() {
    // Cleared before the calls below, so code they reach sees the handle already detached and a
    // repeated call returns early.
    Asset::AssetHandle* assetHandle = std::exchange(mAssetHandle, nullptr);
    if (assetHandle == nullptr) return;
    assetHandle->RemoveCompleted(MakeDelegate<&SceneHandle::OnAssetCompleted>(this));
    assetHandle->Release();
}

void SceneHandle::Fail(std::string error) {
    // Error and IsDone read an attached asset handle and would hide this failure. A second failure
    // keeps the first message and does not notify again.
    if (mAssetHandle != nullptr || mFailed) return;
    mError = std::move(error);
    mFailed = true;
    Finish();
}

void SceneHandle::OnAssetCompleted(Asset::AssetHandle*) { Finish(); }

void SceneHandle::Finish() {
    // Callers' callbacks may drop the last outside reference.
    auto self = shared_from_this();
    mValueTaskSource.TrySetResult();
    mCompleted.Invoke(this);
}

}  // namespace Framework::Scene
