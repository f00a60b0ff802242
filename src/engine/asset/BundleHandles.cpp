/*
 * Wraps the package library's asset, sub-asset, raw-file and scene handles in pooled objects that
 * the framework can poll or listen to. A factory takes an object from the pool, fills it and
 * registers one listener with the library; queries then go to the library's handle, and its
 * completion is passed on to the framework's listeners. Release hands the object back to the pool,
 * and Clear undoes the registration and lets the library's handle go.
 */
#include "engine/asset/BundleHandles.h"

#include "engine/asset/SceneObjectRef.h"
#include "framework/reference/ReferencePool.h"

namespace EngineFramework {
namespace {

// Returned by reference when there is no library handle or no fitting object, so they have to
// outlive the calls.
const std::string kNoError;
const Framework::SharedObject kNoObject;

// False for an empty object and for one without type information. The pointer comparison settles
// an exact match before the assignability test, which also lets subtypes through.
bool IsA(const Framework::SharedObject& object, const Framework::Type& type) {
    return object && object.GetType() && (object.GetType() == &type || type.IsAssignableFrom(*object.GetType()));
}

}  // namespace

// ---- BundleAssetHandle

BundleAssetHandle* BundleAssetHandle::CreateAssetHandle(std::string packageName, std::string assetName,
                                                        const Framework::Type& type,
                                                        std::shared_ptr<Packages::AssetHandle> handle, std::int32_t priority,
                                                        Framework::SharedObject userData) {
    auto* h = Framework::ReferencePool::Acquire<BundleAssetHandle>();
    h->mPackageName = std::move(packageName);
    h->mAssetName = std::move(assetName);
    h->mType = &type;
    h->mAssetHandle = std::move(handle);
    h->mPriority = priority;
    h->mUserData = std::move(userData);
    h->mReferenced = true;
    // Registered after the fields are set, so the callback finds them filled. The library's handle
    // is dereferenced here and must not be null. The lambda holds a bare pointer to a pooled
    // object, which is why Clear has to remove it.
    h->mToken = h->mAssetHandle->AddCompleted([h] { h->OnCompleted(); });
    return h;
}

BundleAssetHandle* BundleAssetHandle::CreateSubAssetHandle(std::string packageName, std::string assetName,
                                                           const Framework::Type& type,
                                                           std::shared_ptr<Packages::SubAssetsHandle> handle,
                                                           Framework::SharedObject userData) {
    // Priority is not set here and stays at the 0 that a new object or Clear gives it.
    auto* h = Framework::ReferencePool::Acquire<BundleAssetHandle>();
    h->mPackageName = std::move(packageName);
    h->mAssetName = std::move(assetName);
    h->mType = &type;
    h->mSubAssetHandle = std::move(handle);
    h->mUserData = std::move(userData);
    h->mReferenced = true;
    h->mToken = h->mSubAssetHandle->AddCompleted([h] { h->OnCompleted(); });
    return h;
}

Packages::AsyncState* BundleAssetHandle::State() const {
    // The factories fill just one of the two handles, so the order of the tests does not matter.
    // The result is null once Clear has run.
    if (mSubAssetHandle) return mSubAssetHandle.get();
    return mAssetHandle.get();
}

const std::string& BundleAssetHandle::Error() const {
    if (mAssetHandle) return mAssetHandle->LastError();
    if (mSubAssetHandle) return mSubAssetHandle->LastError();
    return kNoError;
}
float BundleAssetHandle::Progress() const { return State() ? State()->Progress() : 0.0f; }
bool BundleAssetHandle::IsDone() const { return State() && State()->IsDone(); }
bool BundleAssetHandle::IsValid() const {
    if (mSubAssetHandle) return mSubAssetHandle->IsValid();
    return mAssetHandle && mAssetHandle->IsValid();
}
Framework::Completion<> BundleAssetHandle::Task() const { return State() ? State()->Task() : Framework::Completion<>(); }

void BundleAssetHandle::AddCompleted(Framework::Asset::AssetHandle::CompletedHandler handler) {
    if (!handler) return;
    // A handler added after completion runs inside this call and is not stored, so RemoveCompleted
    // has nothing to take back.
    if (IsDone()) {
        handler(this);
        return;
    }
    mCompletedCallback.Add(handler);
}

void BundleAssetHandle::AddCompleted(Framework::Asset::IAssetHandleBase::CompletedHandler handler) {
    if (!handler) return;
    if (IsDone()) {
        handler(this);
        return;
    }
    mCompleted.Add(handler);
}

// The IAssetHandleBase listeners run first. If one of them causes a Clear, the second list is
// emptied too and its handlers do not run.
void BundleAssetHandle::OnCompleted() {
    mCompleted.TakeAndInvoke(static_cast<Framework::Asset::IAssetHandleBase*>(this));
    mCompletedCallback.TakeAndInvoke(static_cast<Framework::Asset::AssetHandle*>(this));
}

const Framework::SharedObject& BundleAssetHandle::GetObject() const {
    return mAssetHandle ? mAssetHandle->AssetObject() : kNoObject;
}

const Framework::SharedObject& BundleAssetHandle::LoadedObject() const {
    if (!mAssetHandle || !mType || !IsA(mAssetHandle->AssetObject(), *mType)) return kNoObject;
    return mAssetHandle->AssetObject();
}

Framework::SharedObject BundleAssetHandle::GetSubAssetObject(const Framework::Type& type, std::string_view subAssetName) const {
    if (!mSubAssetHandle || mSubAssetHandle->AllAssetObjects().empty()) return {};
    const auto& objects = mSubAssetHandle->AllAssetObjects();
    const auto& names = mSubAssetHandle->SubAssetNames();
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // Names and objects run in parallel, so index i serves both. The first matching name ends
        // the search: with names {a, b}, asking for b stops at i = 1 and gives objects[1], or an
        // empty object if its type does not fit.
        if (names[i] == subAssetName) return IsA(objects[i], type) ? objects[i] : Framework::SharedObject();
    }
    return {};
}

std::vector<Framework::SharedObject> BundleAssetHandle::GetSubAssetObjects(const Framework::Type& type) const {
    std::vector<Framework::SharedObject> result;
    if (!mSubAssetHandle || mSubAssetHandle->AllAssetObjects().empty()) return result;
    for (const auto& object : mSubAssetHandle->AllAssetObjects()) {
        if (IsA(object, type)) result.push_back(object);
    }
    return result;
}

void BundleAssetHandle::Release() {
    // Once Clear has lowered this flag, a further Release does nothing until a factory raises it
    // again.
    if (!mReferenced) return;
    // Zero means no instance is bound. The id is reported before the object goes back to the pool,
    // and zeroed here because Clear does not touch it; otherwise the next load would start with
    // the old id.
    if (mInstanceId != 0) {
        SceneObjectRef::SetManualReleasedHandle(mInstanceId);
        mInstanceId = 0;
    }
    Framework::ReferencePool::Release(this);
}

void BundleAssetHandle::Clear() {
    if (mSubAssetHandle) {
        // The token belongs to the handle that issued it, so the listener comes off before that
        // handle is released and dropped.
        mSubAssetHandle->RemoveCompleted(mToken);
        mSubAssetHandle->Release();
        mSubAssetHandle.reset();
    }
    if (mAssetHandle) {
        mAssetHandle->RemoveCompleted(mToken);
        mAssetHandle->Release();
        mAssetHandle.reset();
    }
    // The names and the type keep their old values here; both factories overwrite them before the
    // object is used again.
    mToken = 0;
    mCompleted.Clear();
    mCompletedCallback.Clear();
    mUserData = {};
    mPriority = 0;
    mReferenced = false;
}

// ---- BundleRawFileHandle

BundleRawFileHandle* BundleRawFileHandle::CreateRawFileHandle(std::string packageName, std::string assetName,
                                                              std::shared_ptr<Packages::RawFileHandle> handle,
                                                              Framework::SharedObject userData) {
    auto* h = Framework::ReferencePool::Acquire<BundleRawFileHandle>();
    h->mPackageName = std::move(packageName);
    h->mAssetName = std::move(assetName);
    h->mAssetHandle = std::move(handle);
    h->mUserData = std::move(userData);
    h->mReferenced = true;
    // Raw-file callbacks are not cleared by a completion.
    h->mToken = h->mAssetHandle->AddCompleted([h] {
        // TakeAndInvoke empties only the copy, so mCompleted keeps its handlers, and a callback
        // that releases this handle can clear mCompleted without disturbing the loop.
        auto copy = h->mCompleted;
        copy.TakeAndInvoke(static_cast<Framework::Asset::IRawFileHandle*>(h));
    });
    return h;
}

const std::string& BundleRawFileHandle::Error() const { return mAssetHandle ? mAssetHandle->LastError() : kNoError; }
float BundleRawFileHandle::Progress() const { return mAssetHandle ? mAssetHandle->Progress() : 0.0f; }
bool BundleRawFileHandle::IsDone() const { return mAssetHandle && mAssetHandle->IsDone(); }
bool BundleRawFileHandle::IsValid() const { return mAssetHandle && mAssetHandle->IsValid(); }
Framework::Completion<> BundleRawFileHandle::Task() const {
    return mAssetHandle ? mAssetHandle->Task() : Framework::Completion<>();
}
std::vector<std::uint8_t> BundleRawFileHandle::Bytes() const {
    return mAssetHandle ? mAssetHandle->GetRawFileData() : std::vector<std::uint8_t>();
}
std::string BundleRawFileHandle::Text() const { return mAssetHandle ? mAssetHandle->GetRawFileText() : std::string(); }
std::string BundleRawFileHandle::FilePath() const { return mAssetHandle ? mAssetHandle->GetRawFilePath() : std::string(); }

void BundleRawFileHandle::AddCompleted(CompletedHandler handler) {
    if (!handler) return;
    if (IsDone()) {
        handler(this);
        return;
    }
    mCompleted.Add(handler);
}

void BundleRawFileHandle::Release() {
    if (!mReferenced) return;
    Framework::ReferencePool::Release(this);
}

void BundleRawFileHandle::Clear() {
    if (mAssetHandle) {
        // The listener is removed only while the library still counts its handle as valid; the
        // handle is released in either case.
        if (mAssetHandle->IsValid()) mAssetHandle->RemoveCompleted(mToken);
        mAssetHandle->Release();
        mAssetHandle.reset();
    }
    mToken = 0;
    mCompleted.Clear();
    mUserData = {};
    mReferenced = false;
}

// ---- BundleSceneHandle

BundleSceneHandle* BundleSceneHandle::CreateAssetHandle(std::string packageName, std::string assetName,
                                                        std::shared_ptr<Packages::SceneHandle> handle,
                                                        Framework::SharedObject userData) {
    auto* h = Framework::ReferencePool::Acquire<BundleSceneHandle>();
    h->mPackageName = std::move(packageName);
    h->mAssetName = std::move(assetName);
    h->mAssetHandle = std::move(handle);
    h->mUserData = std::move(userData);
    h->mReferenced = true;
    h->mToken = h->mAssetHandle->AddCompleted([h] {
        // The scene is wrapped before the listeners run, so GetObject already returns it inside a
        // callback. Without a valid scene mObject stays empty, and the listeners are still called.
        if (h->mAssetHandle->SceneObject().IsValid()) {
            h->mObject = Framework::SharedObject::Make(std::make_shared<Engine::Scene>(h->mAssetHandle->SceneObject()));
        }
        auto copy = h->mCompleted;
        copy.TakeAndInvoke(static_cast<Framework::Asset::AssetHandle*>(h));
    });
    return h;
}

const std::string& BundleSceneHandle::Error() const { return mAssetHandle ? mAssetHandle->LastError() : kNoError; }
float BundleSceneHandle::Progress() const { return mAssetHandle ? mAssetHandle->Progress() : 0.0f; }
bool BundleSceneHandle::IsDone() const { return mAssetHandle && mAssetHandle->IsDone(); }
bool BundleSceneHandle::IsValid() const { return mAssetHandle && mAssetHandle->IsValid(); }
Framework::Completion<> BundleSceneHandle::Task() const {
    return mAssetHandle ? mAssetHandle->Task() : Framework::Completion<>();
}

void BundleSceneHandle::AddCompleted(CompletedHandler handler) {
    if (!handler) return;
    if (IsDone()) {
        handler(this);
        return;
    }
    mCompleted.Add(handler);
}

bool BundleSceneHandle::UnSuspend() { return mAssetHandle && mAssetHandle->UnSuspend(); }
void BundleSceneHandle::Activate() {
    if (mAssetHandle) mAssetHandle->ActivateScene();
}

void BundleSceneHandle::Release() {
    if (!mReferenced) return;
    Framework::ReferencePool::Release(this);
}

void BundleSceneHandle::Clear() {
    if (mAssetHandle) {
        if (mAssetHandle->IsValid()) mAssetHandle->RemoveCompleted(mToken);
        // The unload is started before the handle is given up below, and nothing here waits for
        // it. The main scene is left loaded.
        if (!mAssetHandle->IsMainScene()) mAssetHandle->UnloadAsync();
        mAssetHandle->Release();
        mAssetHandle.reset();
    }
    mToken = 0;
    mCompleted.Clear();
    // Drops the wrapped scene, so a reused handle whose next load fails does not show the previous
    // one.
    mObject = {};
    mUserData = {};
    mReferenced = false;
}

}  // namespace EngineFramework
