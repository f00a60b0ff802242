/*
 * Starts HTTP requests through a replaceable helper and routes a completion back to the handle it
 * was issued for. Request puts a handle on the shared pending list and gives the helper a callback
 * that holds a Call. RequestComplete lets the first completion through, and Deliver writes its
 * result if the list and the handle are still there. The Call's completed flag decides which path
 * gives the description back. A helper must be set before the first Request, which throws without
 * one.
 */
#include "net/http/HttpManager.h"

#include "framework/base/Exceptions.h"
#include "framework/http/HttpResponseType.h"

#include <atomic>
#include <utility>
#include <vector>

namespace Framework::Http {

// One request as its completion sees it.
struct HttpManager::Call {
    std::weak_ptr<HttpPendingList> pending;
    RecordHandle<HttpHandle> handle;
    HttpRequestParam* requestParam = nullptr;
    // Whichever path flips this first owns the release of requestParam: the completion, the catch
    // in Request or the destructor.
    std::atomic<bool> completed{false};

    // A completion dropped unrun (its posted delivery cleared at an engine
    // reset, say) still gives the description back.
    ~Call() {
        if (requestParam != nullptr && !completed.exchange(true)) requestParam->Release();
    }
};

namespace {

// The pointer form of any_cast gives null on a type mismatch, so a result of the wrong type, or
// none, becomes nullopt instead of an exception.
template <class T>
std::optional<T> Take(std::any& result) {
    if (T* value = std::any_cast<T>(&result)) return std::move(*value);
    return std::nullopt;
}

}  // namespace

IHttpHandle* HttpManager::Request(std::string_view url, HttpRequestParam* requestParam) {
    if (!mHttpHelper) throw FrameworkException("HttpHelper is invalid.");
    if (requestParam == nullptr) return nullptr;

    HttpHandle* handle = HttpHandle::Create(url);
    // Listed before the helper runs, because the helper may call the completion before its own
    // Request returns.
    handle->mPending = mHandles;
    mHandles->handles.Add(handle);

    auto call = std::make_shared<Call>();
    call->pending = mHandles;
    call->handle = RecordHandle<HttpHandle>(handle);
    call->requestParam = requestParam;
    // The helper is kept alive while it sends.
    const std::shared_ptr<IHttpHelper> helper = mHttpHelper;
    try {
        helper->Request(url, handle, requestParam,
                        [call](IHttpHandle*, HttpRequestParam*, std::any result, std::string_view error) {
                            RequestComplete(*call, std::move(result), error);
                        });
    } catch (...) {
        // The helper may have completed before it threw; the flag is then set and the description
        // has already gone back.
        if (!call->completed.exchange(true)) requestParam->Release();
        handle->Release();
        throw;
    }
    return handle;
}

void HttpManager::RequestComplete(Call& call, std::any result, std::string_view error) {
    if (call.completed.exchange(true)) return;
    try {
        Deliver(call, std::move(result), error);
    } catch (...) {
        call.requestParam->Release();
        throw;
    }
    call.requestParam->Release();
}

void HttpManager::Deliver(Call& call, std::any result, std::string_view error) {
    const std::shared_ptr<HttpPendingList> pending = call.pending.lock();
    if (!pending || !call.handle) return;
    HttpHandle* handle = call.handle.Get();
    // Off the list and unlinked before the result is set, so whatever the result triggers finds
    // the request no longer pending.
    pending->handles.Remove(handle);
    handle->mPending.reset();
    if (!error.empty()) {
        handle->SetErrorResult(error);
    } else if (HttpResponseType::IsText(call.requestParam->ResponseType())) {
        handle->SetTextResult(Take<std::string>(result));
    } else {
        handle->SetBytesResult(Take<std::vector<std::uint8_t>>(result));
    }
}

void HttpManager::RemoveRequest(IHttpHandle* handle) {
    // Releasing takes a pending handle out of the list.
    if (handle != nullptr) handle->Release();
}

void HttpManager::RemoveAllRequests() {
    // Each release takes its handle out of the list itself.
    const std::vector<IHttpHandle*> handles = mHandles->handles.Items();
    // The loop walks a copy, since a release changes the list it came from.
    for (IHttpHandle* handle : handles) handle->Release();
    mHandles->handles.Clear();
}

}  // namespace Framework::Http
