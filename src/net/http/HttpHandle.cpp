/*
 * Carries one HTTP request from creation to its result and back to the pool. A result setter
 * stores the outcome and calls Finish, which wakes awaiters first and subscribers second. Either
 * may release the handle, so code that touches members afterwards checks a RecordHandle first.
 */
#include "net/http/HttpHandle.h"

#include "framework/log/Log.h"
#include "framework/reference/ReferencePool.h"

#include <exception>
#include <utility>

namespace Framework::Http {

namespace {

void LogFailure(const std::exception& e) { Log::Exception(e); }

// Resumes the awaiters; what they throw is logged.
void CompleteTask(Completion<> task) {
    try {
        task.TrySetResult();
    } catch (const std::exception& e) {
        LogFailure(e);
    }
}

}  // namespace

HttpHandle* HttpHandle::Create(std::string_view url) {
    // Clear left the rest as a new handle has it.
    auto* handle = ReferencePool::Acquire<HttpHandle>();
    handle->mIsValid = true;
    handle->mUrl = url;
    return handle;
}

void HttpHandle::AddCompleted(CompletedHandler handler) {
    if (!handler) return;
    // A late subscriber is called at once and not stored, since Finish has already begun.
    if (mIsDone) {
        handler(this);
        return;
    }
    mCompletCallback.Add(handler);
}

void HttpHandle::RemoveCompleted(CompletedHandler handler) { mCompletCallback.Remove(handler); }

IHttpHandle::CompletedToken HttpHandle::AddCompletedCallback(std::function<void(IHttpHandle*)> callback) {
    if (!callback) return 0;
    if (mIsDone) {
        callback(this);
        // Nothing was stored, so there is no registration for a token to name.
        return 0;
    }
    return mCompletCallback.Add(std::move(callback));
}

void HttpHandle::RemoveCompleted(CompletedToken token) { mCompletCallback.Remove(token); }

std::stop_token HttpHandle::Token() {
    // The stop source is made on first demand; a handle whose token nobody took has nothing to
    // stop.
    if (!mCancellationTokenSource) mCancellationTokenSource.emplace();
    return mCancellationTokenSource->get_token();
}

void HttpHandle::Release() {
    if (!mIsValid) return;
    mIsValid = false;
    // The task is copied out before the pool takes the handle, because Clear replaces the member.
    // Completing it last lets awaiters find the handle already invalid.
    Completion<> task = mValueTaskSource;
    ReferencePool::Release(this);
    CompleteTask(std::move(task));
}

void HttpHandle::SetTextResult(std::optional<std::string> text) {
    mText = std::move(text);
    mBytes.reset();
    mError.clear();
    Finish();
}

void HttpHandle::SetBytesResult(std::optional<std::vector<std::uint8_t>> bytes) {
    mBytes = std::move(bytes);
    mText.reset();
    mError.clear();
    Finish();
}

void HttpHandle::SetErrorResult(std::string_view error) {
    mText.reset();
    mBytes.reset();
    mError = error;
    const RecordHandle<HttpHandle> self(this);
    Finish();
    if (self && mCancellationTokenSource) mCancellationTokenSource->request_stop();
}

void HttpHandle::Finish() {
    // Set before anyone is woken, so awaiters see a finished handle.
    mIsDone = true;
    // An awaiter may release the handle; its subscribers are gone then.
    const RecordHandle<HttpHandle> self(this);
    CompleteTask(mValueTaskSource);
    if (!self) return;
    mCompletCallback.InvokeEach(LogFailure, this);
}

void HttpHandle::Clear() {
    // Leaves the manager's waiting list first, so that list keeps no pointer to a recycled handle.
    if (auto pending = mPending.lock()) pending->handles.Remove(this);
    mPending.reset();
    mCompletCallback.Clear();
    mError.clear();
    mText.reset();
    mBytes.reset();
    mUrl.clear();
    mValueTaskSource = Completion<>();
    mIsDone = false;
    mIsValid = false;
    if (mCancellationTokenSource) {
        // Tells a transport that holds the token to give up; the next use of this object starts
        // with a fresh source.
        mCancellationTokenSource->request_stop();
        mCancellationTokenSource.reset();
    }
}

}  // namespace Framework::Http
