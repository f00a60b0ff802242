/*
 * Carries one configuration request from its creation to its result and back to the pool. The
 * manager calls Create and later Finish with data or an error; the owner calls Release, and the
 * return to the pool resets the object through Clear. The completion source decides whether the
 * handle is done: callbacks added before that are stored, later ones run at once.
 */
#include "gameplay/behaviour_tree/BehaviourTreeConfigHandle.h"

#include "framework/reference/ReferencePool.h"
#include "gameplay/behaviour_tree/BehaviourTreeManager.h"

#include <exception>
#include <utility>

namespace Framework::BehaviourTree {

BehaviourTreeConfigHandle* BehaviourTreeConfigHandle::Create(BehaviourTreeManager* manager,
                                                             std::string_view packageName,
                                                             std::string_view assetName) {
    auto* handle = ReferencePool::Acquire<BehaviourTreeConfigHandle>();
    handle->mBehaviourTreeManager = manager;
    handle->mPackageName = packageName;
    handle->mAssetName = assetName;
    handle->mIsValid = true;
    handle->mReferenced = true;
    return handle;
}

void BehaviourTreeConfigHandle::AddCompleted(CompletedHandler handler) {
    if (!handler) return;
    if (IsDone()) {
        handler(this);
        return;
    }
    mCompleted.Add(handler);
}

void BehaviourTreeConfigHandle::RemoveCompleted(CompletedHandler handler) { mCompleted.Remove(handler); }

IBehaviourTreeConfigHandle::CompletedToken BehaviourTreeConfigHandle::AddCompletedCallback(
    std::function<void(IBehaviourTreeConfigHandle*)> callback) {
    if (!callback) return 0;
    if (IsDone()) {
        callback(this);
        return 0;
    }
    return mCompleted.Add(std::move(callback));
}

void BehaviourTreeConfigHandle::RemoveCompleted(CompletedToken token) { mCompleted.Remove(token); }

void BehaviourTreeConfigHandle::Release() {
    if (!mReferenced) return;
    // The return to the pool replaces the member, so this copy is what still reaches the
    // coroutines waiting on it; they resume after mIsValid has become false.
    Completion<> task = mValueTaskSource;
    ReferencePool::Release(this);
    task.TrySetResult();
}

void BehaviourTreeConfigHandle::Finish(IBehaviourTreeConfig* data, std::string_view error) {
    // Data and error are set before the completion, so whoever resumes reads the final values.
    mData = data;
    mError = error;
    // An awaiter may release the handle; then its callbacks are gone.
    mValueTaskSource.OnCompleted([self = RecordHandle<BehaviourTreeConfigHandle>(this)](const Completion<>&) {
        if (!self || !self->mIsValid) return;
        // A callback that releases the handle ends the walk.
        if (auto first = self->mCompleted.Run(self.Get(), [&self] { return self && self->mIsValid; }))
            std::rethrow_exception(first);
    });
    // A copy: releasing the handle replaces the member while it completes.
    Completion<> task = mValueTaskSource;
    task.TrySetResult();
}

void BehaviourTreeConfigHandle::Clear() {
    // Needs the manager pointer, so it comes before the resets. CancelHandle finds the entry by
    // this object's address, which must leave the list before the pool reuses the object.
    if (mWaiting && mBehaviourTreeManager != nullptr) mBehaviourTreeManager->CancelHandle(*this);
    mWaiting = false;
    mBehaviourTreeManager = nullptr;
    mIsValid = false;
    mPackageName.clear();
    mAssetName.clear();
    mError.clear();
    mCompleted.Clear();
    mData = nullptr;
    mValueTaskSource = Completion<>();
    mReferenced = false;
}

}  // namespace Framework::BehaviourTree
