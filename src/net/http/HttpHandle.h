#pragma once

#include "framework/base/Completion.h"
#include "framework/base/Delegate.h"
#include "framework/base/List.h"
#include "framework/base/Reference.h"
#include "framework/http/IHttpHandle.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace Framework::Http {

class HttpManager;

// The handles a manager waits on; shared with them, so that a handle
// released early leaves the list at once.
struct HttpPendingList {
    List<IHttpHandle*> handles;
};

class HttpHandle final : public IReference, public IHttpHandle {
public:
    using IHttpHandle::AddCompleted;
    using IHttpHandle::RemoveCompleted;

    static HttpHandle* Create(std::string_view url);

    bool IsDone() const override { return mIsDone; }
    const std::string& Error() const override { return mError; }
    void AddCompleted(CompletedHandler handler) override;
    void RemoveCompleted(CompletedHandler handler) override;
    void RemoveCompleted(CompletedToken token) override;
    Completion<> Task() const override { return mValueTaskSource; }
    const std::optional<std::string>& Text() const override { return mText; }
    const std::optional<std::vector<std::uint8_t>>& Bytes() const override { return mBytes; }
    std::stop_token Token() override;
    // A coroutine still waiting on the handle resumes and finds it invalid.
    void Release() override;
    const std::string& Url() const override { return mUrl; }

    // True from Create until Release.
    bool IsValid() const noexcept { return mIsValid; }

    // Pending while valid and not done.
    bool MoveNext() override { return mIsValid && !mIsDone; }

    void Clear() override;

private:
    friend class HttpManager;

    CompletedToken AddCompletedCallback(std::function<void(IHttpHandle*)> callback) override;

    // The result setters. Each sets the handle done, resumes whoever awaits
    // Task, then runs the Completed subscribers while the handle is valid;
    // what any of them throws goes to the log and the rest still run.
    void SetTextResult(std::optional<std::string> text);
    void SetBytesResult(std::optional<std::vector<std::uint8_t>> bytes);
    // After the subscribers ran, stops the token when one was taken.
    void SetErrorResult(std::string_view error);
    void Finish();

    Completion<> mValueTaskSource;
    bool mIsDone = false;
    std::string mError;
    MulticastDelegate<void(IHttpHandle*)> mCompletCallback;
    bool mIsValid = false;
    std::optional<std::string> mText;
    std::optional<std::vector<std::uint8_t>> mBytes;
    std::optional<std::stop_source> mCancellationTokenSource;
    std::string mUrl;
    std::weak_ptr<HttpPendingList> mPending;
};

}  // namespace Framework::Http
