/*
 * Keeps the answer to one request and wakes those waiting for it, either through the task or
 * through callbacks. Create resets a pooled handle and gives it a new id; SetResult then stores
 * the answer before it wakes anyone.
 */
#include "net/common/NetHandle.h"

#include "framework/log/Log.h"
#include "framework/reference/ReferencePool.h"

#include <algorithm>

namespace Framework::Net {

std::atomic<std::int64_t> NetHandle::_nextHandleId{1};

NetHandle* NetHandle::Create() {
    auto* handle = ReferencePool::Acquire<NetHandle>();
    handle->mResponse.reset();
    handle->mError.reset();
    handle->mCompletCallback.clear();
    handle->mIsDone = false;
    handle->mValueTaskSource = Completion<void>();
    handle->mHandleId = _nextHandleId.fetch_add(1);
    return handle;
}

void NetHandle::SetResult(std::any response, std::optional<std::string> error) {
    mResponse = std::move(response);
    mError = std::move(error);
    // Set before the task completes, so a resumed waiter sees the handle done with its response in
    // place.
    mIsDone = true;
    try {
        mValueTaskSource.TrySetResult();
    } catch (const std::exception& e) {
        Log::Exception(e);
    }
    // The list is moved out first, so a callback that changes or clears the handle's own list
    // cannot disturb this loop.
    const auto callbacks = std::exchange(mCompletCallback, {});
    for (const auto& callback : callbacks) {
        try {
            callback(this);
        } catch (const std::exception& e) {
            Log::Exception(e);
        }
    }
}

void NetHandle::AddCompleted(NetHandleCallback callback) {
    if (!callback) return;
    if (mIsDone) {
        callback(this);
        return;
    }
    mCompletCallback.push_back(callback);
}

void NetHandle::RemoveCompleted(NetHandleCallback callback) {
    // Removes the first match only; a callback added twice stays registered once.
    const auto found = std::find(mCompletCallback.begin(), mCompletCallback.end(), callback);
    if (found != mCompletCallback.end()) mCompletCallback.erase(found);
}

Framework::Task<void> NetHandle::Task() {
    // The coroutine waits on its own copy, because Create and Clear replace the member when the
    // handle is reused.
    const Completion<void> completion = mValueTaskSource;
    co_await completion;
}

void NetHandle::Release() { ReferencePool::Release(this); }

void NetHandle::Clear() {
    mCompletCallback.clear();
    mError.reset();
    mResponse.reset();
    mIsDone = false;
    mValueTaskSource = Completion<void>();
    // Ids are handed out from 1, so 0 belongs to no request.
    mHandleId = 0;
}

}  // namespace Framework::Net
