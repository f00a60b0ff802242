/*
 * Loads one scene object asset as a template and makes copies of it, either at once or spread over
 * frames. Calls that return a copy load the asset blocking if it is not ready; calls with a count
 * queue a request that Update works off within a time slice. Both share one asset handle, so a
 * finished load is reused and a blocking call replaces one still running. The completion callbacks
 * run when Update has emptied the queue. The asset name must be set before the first load, and
 * OnDestroy gives back the waiting requests and the handle.
 */
#include "engine/pool/SceneObjectLoader.h"

#include "framework/base/Exceptions.h"
#include "framework/log/Log.h"
#include "framework/module/FrameworkManager.h"
#include "framework/reference/ReferencePool.h"
#include "platform/engine/scene/Field.h"
#include "platform/engine/scene/Instantiation.h"

namespace EngineFramework {

namespace {
constexpr Engine::Vector3 kOrigin = Engine::Vector3::Zero();
constexpr Engine::Quaternion kIdentity = Engine::Quaternion::Identity();
}  // namespace

// The request comes from the reference pool, so whoever takes it off the queue must release it
// there rather than delete it.
SceneObjectLoader::InstantiateSceneObjectInfo* SceneObjectLoader::InstantiateSceneObjectInfo::Create(
    std::int32_t count, Engine::Transform* parent, const Engine::Vector3& localPosition,
    const Engine::Quaternion& localRotation) {
    auto* info = Framework::ReferencePool::Acquire<InstantiateSceneObjectInfo>();
    info->mCount = count;
    info->mParent = parent;
    info->mLocalPosition = localPosition;
    info->mLocalRotation = localRotation;
    return info;
}

void SceneObjectLoader::Register() {
    // The initializer of a static local runs once, so repeated calls do not register the type
    // again.
    static const bool done = [] {
        Framework::RegisterType<SceneObjectLoader, Engine::Behaviour>("EngineFramework.SceneObjectLoader")
            .AddField(Engine::Field<&SceneObjectLoader::mPackageName>("mPackageName"))
            .AddField(Engine::Field<&SceneObjectLoader::mAssetName>("mAssetName"));
        return true;
    }();
    (void)done;
}

// The first non-empty value stays and later calls are ignored, so a loader cannot be switched to
// another package.
void SceneObjectLoader::SetPackageName(std::string_view value) {
    if (mPackageName.empty()) mPackageName = value;
}

void SceneObjectLoader::SetAssetName(std::string_view value) {
    if (mAssetName.empty()) mAssetName = value;
}

// Replaces every callback held so far, not just one set here earlier.
void SceneObjectLoader::SetCompleteCallback(CompletedCallback callback) {
    mCompleted.Clear();
    mCompleted.Add(std::move(callback));
}

// The watch runs on from here without a reset; Update only compares two readings of it. The
// manager may still be null at this point, and AssetManager then looks it up again.
void SceneObjectLoader::Awake() {
    mStopWatch.Start();
    mAssetManager = Framework::FrameworkManager::GetManager<Framework::Asset::IAssetManager>();
}

Framework::Asset::IAssetManager* SceneObjectLoader::AssetManager() {
    if (mAssetManager == nullptr) {
        mAssetManager = Framework::FrameworkManager::GetManager<Framework::Asset::IAssetManager>();
    }
    if (mAssetManager == nullptr) throw Framework::FrameworkException("Asset manager is invalid.");
    return mAssetManager;
}

// A package name that was given wins; otherwise the manager is asked by asset name and the answer
// is kept for later loads.
void SceneObjectLoader::ResolvePackage() {
    if (mPackageName.empty()) mPackageName = AssetManager()->GetPackageName(mAssetName);
}

void SceneObjectLoader::LoadSync() {
    // Also reached while an asynchronous load is unfinished: that handle is let go, and requests
    // already queued are served from the new one.
    if (HandleLive()) mHandle->Release();
    // Emptied before loading, so that a load that throws does not leave the released handle
    // behind.
    mHandle = {};
    mFailureLogged = false;
    mHandle = AssetManager()->LoadAssetSync<Engine::SceneObject>(mPackageName, mAssetName);
    mHandleRecord = Framework::RecordHandle<Framework::IReference>(dynamic_cast<Framework::IReference*>(mHandle.Get()));
}

Engine::SceneObject& SceneObjectLoader::Copy(Engine::Transform* parent, const Engine::Vector3& position,
                                             const Engine::Quaternion& rotation) {
    // The shared pointer keeps the template alive while it is being copied.
    const std::shared_ptr<Engine::SceneObject> original = mHandle.AssetObject();
    if (!original) {
        throw Framework::FrameworkException(mHandle->Error().empty() ? "The asset " + mAssetName +
                                                                           " is not a scene object."
                                                                     : mHandle->Error());
    }
    return Engine::Instantiate(*original, position, rotation, parent);
}

Engine::SceneObject* SceneObjectLoader::Instantiate() { return Instantiate(&GetTransform(), kOrigin, kIdentity); }

Engine::SceneObject* SceneObjectLoader::Instantiate(Engine::Transform* parent) {
    return Instantiate(parent, kOrigin, kIdentity);
}

Engine::SceneObject* SceneObjectLoader::Instantiate(Engine::Transform* parent, const Engine::Vector3& localPosition,
                                                    const Engine::Quaternion& localRotation) {
    ResolvePackage();
    // A finished handle is reused even if its load failed; Copy then throws that load's error
    // instead of trying again.
    if (!HandleLive() || !mHandle->IsDone()) LoadSync();
    return &Copy(parent, localPosition, localRotation);
}

void SceneObjectLoader::Instantiate(std::int32_t count) { Instantiate(count, &GetTransform(), kOrigin, kIdentity); }

void SceneObjectLoader::Instantiate(std::int32_t count, Engine::Transform* parent) {
    Instantiate(count, parent, kOrigin, kIdentity);
}

void SceneObjectLoader::Instantiate(std::int32_t count, Engine::Transform* parent,
                                    const Engine::Vector3& localPosition, const Engine::Quaternion& localRotation) {
    ResolvePackage();
    if (!HandleLive() || !mHandle->IsDone()) LoadSync();
    // Only the load is blocking here. The copies are made by Update, so none exist yet when this
    // returns.
    mInstantiateQueue.push_back(InstantiateSceneObjectInfo::Create(count, parent, localPosition, localRotation));
}

// A count of 0 makes no copies but still starts the load, and the completion callbacks run once
// Update has removed the request.
void SceneObjectLoader::InstantiateAsync() { InstantiateAsync(0, &GetTransform(), kOrigin, kIdentity); }

void SceneObjectLoader::InstantiateAsync(std::int32_t count) {
    InstantiateAsync(count, &GetTransform(), kOrigin, kIdentity);
}

void SceneObjectLoader::InstantiateAsync(std::int32_t count, Engine::Transform* parent) {
    InstantiateAsync(count, parent, kOrigin, kIdentity);
}

void SceneObjectLoader::InstantiateAsync(std::int32_t count, Engine::Transform* parent,
                                         const Engine::Vector3& localPosition,
                                         const Engine::Quaternion& localRotation) {
    mInstantiateQueue.push_back(InstantiateSceneObjectInfo::Create(count, parent, localPosition, localRotation));
    // A load that is running or finished serves this request too, so a second one is not started.
    if (HandleLive()) return;
    ResolvePackage();
    mFailureLogged = false;
    mHandle = AssetManager()->LoadAssetAsync<Engine::SceneObject>(mPackageName, mAssetName, {});
    mHandleRecord = Framework::RecordHandle<Framework::IReference>(dynamic_cast<Framework::IReference*>(mHandle.Get()));
}

void SceneObjectLoader::Update() {
    // A failed load leaves the requests waiting.
    if (!HandleLive() || !mHandle->IsDone() || mInstantiateQueue.empty()) return;
    if (!mHandle.AssetObject()) {
        // Update comes back here every frame while requests wait, so the error is logged once per
        // load; starting a new load resets the flag.
        if (!mFailureLogged) {
            mFailureLogged = true;
            Framework::Log::Error("SceneObjectLoader {0}: the template {1} of package {2} did not load: {3}",
                                  GetSceneObject().Name(), mAssetName, mPackageName, mHandle->Error());
        }
        return;
    }
    // The start of this frame's work, against which the slice is measured.
    mFrameTime = mStopWatch.ElapsedMilliseconds();
    int made = 0;
    // The latest request first.
    for (std::size_t i = mInstantiateQueue.size(); i-- > 0;) {
        InstantiateSceneObjectInfo* info = mInstantiateQueue[i];
        for (std::int32_t n = info->Count(); n > 0; --n) {
            // The first copy of a frame is always made, so a slice of 0
            // still makes progress.
            if (made > 0 && mStopWatch.ElapsedMilliseconds() - mFrameTime >= mMaxTimeSlice) return;
            Copy(info->Parent(), info->LocalPosition(), info->LocalRotation());
            ++made;
            // Written back after every copy, so that when the slice runs out the next frame
            // resumes with what is left.
            info->SetCount(info->Count() - 1);
        }
        // Taken off the queue before its release, so OnDestroy cannot release the same request
        // twice.
        mInstantiateQueue.erase(mInstantiateQueue.begin() + static_cast<std::ptrdiff_t>(i));
        Framework::ReferencePool::Release(info);
    }
    // Reached only with an empty queue, because running out of time returns from inside the loop.
    mCompleted.Invoke();
}

void SceneObjectLoader::OnDestroy() {
    // Requests still waiting are dropped without making their copies or running the completion
    // callbacks.
    for (InstantiateSceneObjectInfo* info : mInstantiateQueue) Framework::ReferencePool::Release(info);
    mInstantiateQueue.clear();
    if (HandleLive()) mHandle->Release();
    mHandle = {};
    mHandleRecord = {};
    mAssetManager = nullptr;
    mStopWatch.Stop();
}

}  // namespace EngineFramework
