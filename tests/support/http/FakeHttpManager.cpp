/*
 * Plays the HTTP manager without any network: a request is written down and gets a handle that
 * stays pending until the test completes it or it is released. Each accepted request adds one
 * record and one handle, and neither list shrinks, so an index names the same request in both for
 * the manager's whole life. A third list holds the pending handles and loses them on completion or
 * removal. Completion runs the waiting callbacks inside the test's own call, so their effects are
 * visible when that call returns.
 */
#include "support/http/FakeHttpManager.h"

#include "framework/base/Exceptions.h"
#include "framework/base/Reference.h"
#include "framework/base/Type.h"
#include "framework/module/FrameworkManager.h"

#include <algorithm>
#include <utility>

namespace Framework::Testing {

// A handle ends by being finished or by being released, whichever comes first. Releasing frees no
// memory, because the manager owns the object, so a caller's pointer stays valid as long as the
// manager does.
class FakeHttpManager::Handle final : public Http::IHttpHandle {
public:
    using IHttpHandle::AddCompleted;
    using IHttpHandle::RemoveCompleted;

    explicit Handle(std::string url) : mUrl(std::move(url)) {}

    bool IsDone() const override { return mDone; }
    const std::string& Error() const override { return mError; }
    void AddCompleted(CompletedHandler handler) override {
        // A late subscriber is called at once, since the handlers were already invoked and won't
        // be again.
        if (mDone) handler(this);
        else mCompleted.Add(handler);
    }
    void RemoveCompleted(CompletedHandler handler) override { mCompleted.Remove(handler); }
    void RemoveCompleted(CompletedToken token) override { mCompleted.Remove(token); }
    Completion<> Task() const override { return mTask; }
    const std::optional<std::string>& Text() const override { return mText; }
    const std::optional<std::vector<std::uint8_t>>& Bytes() const override { return mBytes; }
    std::stop_token Token() override { return mStop.get_token(); }
    void Release() override {
        if (mReleased) return;
        // Signals the stop token but neither completes the task nor calls the handlers, so a
        // request released while pending never reports an outcome. Further calls do nothing.
        mReleased = true;
        mStop.request_stop();
    }
    const std::string& Url() const override { return mUrl; }
    // Turns false on completion and also on release, so a loop waiting on it ends either way.
    bool MoveNext() override { return !mReleased && !mDone; }

    bool Released() const noexcept { return mReleased; }

    void Finish(std::optional<std::string> text, std::string error) {
        // The first ending wins: a second response, or one that arrives after a release, changes
        // nothing.
        if (mDone || mReleased) return;
        mText = std::move(text);
        mError = std::move(error);
        // Set after the text and error but before anyone is told, so that whoever wakes up reads
        // the full result, and a handler added from inside a callback runs at once.
        mDone = true;
        // The task completes normally for failures too; a waiter has to look at Error() to tell
        // them apart.
        mTask.TrySetResult();
        mCompleted.Invoke(this);
    }

protected:
    CompletedToken AddCompletedCallback(std::function<void(IHttpHandle*)> callback) override {
        if (!mDone) return mCompleted.Add(std::move(callback));
        callback(this);
        // The callback has already run and was never stored, so there is no registration for a
        // token to name.
        return 0;
    }

private:
    std::string mUrl;
    bool mDone = false;
    bool mReleased = false;
    std::string mError;
    std::optional<std::string> mText;
    std::optional<std::vector<std::uint8_t>> mBytes;
    Completion<> mTask;
    std::stop_source mStop;
    MulticastDelegate<void(IHttpHandle*)> mCompleted;
};

void FakeHttpManager::Register() {
    // A static local is initialised once, even with several threads, so repeated calls register
    // nothing twice.
    static const bool registered = [] {
        RegisterType<Http::IHttpManager>("Framework.Http.IHttpManager");
        RegisterType<FakeHttpManager, FrameworkModule, Http::IHttpManager>("Framework.Http.HttpManager");
        return true;
    }();
    (void)registered;
}

FakeHttpManager& FakeHttpManager::Create() {
    Register();
    // The cast gives null if the registry built some other implementation, which then ends in the
    // exception below.
    auto* manager = dynamic_cast<FakeHttpManager*>(FrameworkManager::CreateManager<Http::IHttpManager>());
    if (manager == nullptr) throw InvalidOperationException("The registry made no fake HTTP manager.");
    return *manager;
}

Http::IHttpHandle* FakeHttpManager::Request(std::string_view url, Http::HttpRequestParam* requestParam) {
    // Without a description nothing is recorded and no index is used up.
    if (requestParam == nullptr) return nullptr;
    if (mHelperMissing) {
        // Given back here so that tests leave the pool as they found it.
        requestParam->Release();
        throw FrameworkException("HttpHelper is invalid.");
    }
    // Copied out before the Release below, which gives the description back to its pool, where its
    // contents can no longer be relied on.
    mRequests.push_back({std::string(url), requestParam->Method(), requestParam->Headers(), requestParam->Text(),
                         requestParam->ResponseType(), requestParam->Timeout()});
    requestParam->Release();
    mHandles.push_back(std::make_unique<Handle>(std::string(url)));
    mPending.Add(mHandles.back().get());
    return mHandles.back().get();
}

void FakeHttpManager::RemoveRequest(Http::IHttpHandle* handle) {
    mPending.Remove(handle);
    // The handle leaves the pending list but stays in mHandles, so the indexes of other requests
    // don't shift.
    if (handle != nullptr) handle->Release();
}

void FakeHttpManager::RemoveAllRequests() {
    for (Http::IHttpHandle* handle : mPending) handle->Release();
    mPending.Clear();
}

void FakeHttpManager::Respond(std::size_t index, std::string text) { Complete(index, std::move(text), {}); }

void FakeHttpManager::Fail(std::size_t index, std::string error) { Complete(index, std::nullopt, std::move(error)); }

void FakeHttpManager::Complete(std::size_t index, std::optional<std::string> text, std::string error) {
    // An index that was never issued throws std::out_of_range.
    Handle& handle = *mHandles.at(index);
    // Taken off the list before the handlers run, so they no longer see it as pending: with two
    // requests open, a handler of the first finds a PendingCount of 1.
    mPending.Remove(&handle);
    handle.Finish(std::move(text), std::move(error));
}

std::size_t FakeHttpManager::ReleasedCount() const noexcept {
    return static_cast<std::size_t>(
        std::count_if(mHandles.begin(), mHandles.end(), [](const auto& handle) { return handle->Released(); }));
}

}  // namespace Framework::Testing
