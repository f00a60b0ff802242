/*
 * Carries one load-and-instantiate request from Create to its end. Init stores the template's
 * handle; the copy then reaches OnInstantiated, directly or from the callback set in
 * OnStartInstantiateAsync, and LoadComplete stores the outcome, runs the handlers and finishes the
 * task. Cancel ends a request without running handlers. Records are pooled, so late callbacks
 * reach a request through a checked RecordHandle, and Clear wipes the record's state for its next
 * use.
 */
#include "engine/instantiate/LoadSceneObjectHandle.h"

#include "engine/asset/SceneObjectRef.h"
#include "engine/instantiate/InstantiateQueue.h"
#include "framework/reference/ReferencePool.h"
#include "platform/engine/Engine.h"

#include <algorithm>
#include <exception>

namespace EngineFramework {
namespace {

// A load's user data names its request through a checked handle, so a load
// that outlives its request (released, or serving another load by now)
// reaches nothing.
struct RequestRef {
    Framework::RecordHandle<LoadSceneObjectHandle> request;
};

}  // namespace

LoadSceneObjectHandle* LoadSceneObjectHandle::Create(std::string_view packageName, std::string_view assetName,
                                                     Engine::Transform* parent, const Engine::Vector3& localPosition,
                                                     const Engine::Quaternion& localRotation,
                                                     const Engine::Vector3& localScale,
                                                     Framework::SharedObject userData, bool syncInstantiate) {
    auto* handle = Framework::ReferencePool::Acquire<LoadSceneObjectHandle>();
    handle->mPackageName = packageName;
    handle->mAssetName = assetName;
    handle->mParent = parent;
    handle->mLocalPosition = localPosition;
    handle->mLocalRotation = localRotation;
    handle->mLocalScale = localScale;
    handle->mUserData = std::move(userData);
    handle->mSyncInstantiate = syncInstantiate;
    handle->mValueTaskSource = Framework::Completion<>();
    // Marks the record as in use: FromUserData ignores it and Release does nothing while this is
    // false.
    handle->mReferenced = true;
    return handle;
}

LoadSceneObjectHandle* LoadSceneObjectHandle::FromUserData(const Framework::SharedObject& userData) {
    auto ref = userData.As<RequestRef>();
    if (!ref || !ref->request.IsValid()) return nullptr;
    LoadSceneObjectHandle* request = ref->request.Get();
    return request->mReferenced ? request : nullptr;
}

Framework::SharedObject LoadSceneObjectHandle::AsUserData() {
    return Framework::SharedObject::Make(
        std::make_shared<RequestRef>(RequestRef{Framework::RecordHandle<LoadSceneObjectHandle>(this)}));
}

void LoadSceneObjectHandle::Init(SceneObjectAsset assetHandle) {
    mError.clear();
    mAssetHandle = assetHandle;
    mIsDone = false;
}

void LoadSceneObjectHandle::OnStartInstantiateAsync(std::shared_ptr<Engine::InstantiateOperation> operation) {
    // Stored before the callback is added, because the callback compares against this member and
    // would drop its result if it ran straight from AddCompleted.
    mInstantiateOperation = operation;
    // Raw on purpose: a shared pointer captured in the operation's own callback would let the
    // operation keep itself alive. The comparison with mInstantiateOperation comes before it is
    // dereferenced.
    Engine::InstantiateOperation* started = operation.get();
    operation->AddCompleted([self = Framework::RecordHandle<LoadSceneObjectHandle>(this), started](
                                Engine::AsyncOperation&) {
        // Cancelled, or the record serves another request by now.
        if (!self.IsValid() || self->mInstantiateOperation.get() != started) return;
        LoadSceneObjectHandle& request = *self.Get();
        const std::vector<Engine::SceneObject*> result = started->Result();
        if (!result.empty()) {
            request.OnInstantiated(*result.front());
            return;
        }
        // No copy took over the template's handle, so the request releases it here. This must
        // precede LoadComplete, which empties mAssetHandle.
        if (request.mAssetHandle && request.mAssetHandle->IsReferenced()) request.mAssetHandle->Release();
        request.LoadComplete(nullptr, "Asynchronous instantiation failed");
    });
}

void LoadSceneObjectHandle::OnInstantiated(Engine::SceneObject& copy) {
    // The template's handle is passed on while the request still has it, and the transform is set
    // before LoadComplete so that handlers see the copy already in place.
    SceneObjectRef::Init(copy, mAssetHandle);
    Engine::Transform& transform = copy.GetTransform();
    transform.SetLocalPosition(mLocalPosition);
    transform.SetLocalRotation(mLocalRotation);
    transform.SetLocalScale(mLocalScale);
    LoadComplete(&copy, {});
}

// All state is settled before the first handler runs. A handler therefore sees IsDone as true, and
// one that calls AddCompleted has the new handler run at once instead of stored.
void LoadSceneObjectHandle::LoadComplete(Engine::SceneObject* sceneObject, std::string error) {
    mSceneObject = sceneObject;
    mError = std::move(error);
    mAssetHandle = {};
    mInstantiateOperation.reset();
    mInstantiateQueue = nullptr;
    mIsDone = true;
    // A handler may release this record; what follows uses locals only.
    std::vector<Entry> callbacks = std::move(mCompleted);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly.
    mCompleted.clear();
    // Clear puts a new completion into the member, so this copy is what still finishes the task
    // given out for this request.
    Framework::Completion<> task = mValueTaskSource;
    std::exception_ptr first;
    for (const Entry& entry : callbacks) {
        try {
            if (entry.function) entry.function(this);
            else entry.handler(this);
        } catch (...) {
            if (!first) first = std::current_exception();
        }
    }
    // Finished after the handlers but before the rethrow, so that a throwing handler does not
    // leave waiters pending.
    task.TrySetResult();
    if (first) std::rethrow_exception(first);
}

void LoadSceneObjectHandle::AddCompleted(CompletedHandler handler) {
    if (!handler) return;
    if (mIsDone) {
        handler(this);
        return;
    }
    mCompleted.push_back({handler, nullptr, 0});
}

void LoadSceneObjectHandle::RemoveCompleted(CompletedHandler handler) {
    // Searches from the back, so of a handler added twice the later entry goes first. Function
    // entries are skipped, as they are removed by token.
    auto it = std::find_if(mCompleted.rbegin(), mCompleted.rend(),
                           [&](const Entry& e) { return !e.function && e.handler == handler; });
    // A reverse iterator's base lies one element further on: with A, B, C and a match at B, base()
    // is C, and std::next(it).base() is B, the one to erase.
    if (it != mCompleted.rend()) mCompleted.erase(std::next(it).base());
}

ILoadSceneObjectHandle::Token LoadSceneObjectHandle::AddCompleted(CompletedFunction function) {
    if (!function) return 0;
    if (mIsDone) {
        function(this);
        return 0;
    }
    // Counts from 1, which leaves 0 to mean that nothing was stored. Clear does not reset the
    // counter, so a token kept from an earlier use of this record does not match an entry of a
    // later one.
    const Token token = ++mNextToken;
    mCompleted.push_back({CompletedHandler(), std::move(function), token});
    return token;
}

void LoadSceneObjectHandle::RemoveCompleted(Token token) {
    // Plain handlers are stored with token 0, so without this return a 0 would erase all of them.
    if (token == 0) return;
    std::erase_if(mCompleted, [&](const Entry& e) { return e.token == token; });
}

void LoadSceneObjectHandle::Cancel() {
    // The queue finds its entry by the asset handle, so this step has to come before mAssetHandle
    // is emptied below.
    if (InstantiateQueue* queue = std::exchange(mInstantiateQueue, nullptr)) queue->Cancel(mAssetHandle);
    // Forgotten first: a cancelled operation reports at once.
    if (auto operation = std::move(mInstantiateOperation)) operation->Cancel();
    if (const SceneObjectAsset asset = std::exchange(mAssetHandle, {})) {
        if (asset->IsReferenced()) asset->Release();
    }
    // A request that has already ended keeps its result and is not marked cancelled. Otherwise the
    // task finishes and MoveNext returns false, while IsDone stays false and the stored handlers
    // do not run.
    if (mIsDone) return;
    mCancelled = true;
    mValueTaskSource.TrySetResult();
}

void LoadSceneObjectHandle::Release() {
    if (mReferenced) Framework::ReferencePool::Release(this);
}

void LoadSceneObjectHandle::Delete() {
    // Without a live copy, the request may still be loading, so it is cancelled instead; on a
    // finished request that changes no outcome.
    if (Engine::SceneObject* object = mSceneObject.Get()) {
        Engine::Destroy(object);
        mSceneObject = nullptr;
    } else {
        Cancel();
    }
    Release();
}

// Only forgets the asset handle and the operation; releasing the one and cancelling the other is
// the work of Cancel. A field added to the class needs its reset here, or its value carries over
// to the record's next request.
void LoadSceneObjectHandle::Clear() {
    mError.clear();
    mAssetHandle = {};
    mInstantiateOperation.reset();
    mInstantiateQueue = nullptr;
    mSceneObject = nullptr;
    mCompleted.clear();
    mValueTaskSource = Framework::Completion<>();
    mParent = nullptr;
    mIsDone = false;
    mCancelled = false;
    mLocalPosition = Engine::Vector3::Zero();
    mLocalRotation = Engine::Quaternion::Identity();
    mLocalScale = Engine::Vector3::One();
    mPackageName.clear();
    mAssetName.clear();
    mUserData = {};
    mReferenced = false;
    mSyncInstantiate = false;
}

}  // namespace EngineFramework
