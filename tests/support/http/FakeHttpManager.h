#pragma once

#include "framework/base/Completion.h"
#include "framework/base/Delegate.h"
#include "framework/http/HttpRequestParam.h"
#include "framework/http/IHttpHandle.h"
#include "framework/http/IHttpManager.h"
#include "framework/module/FrameworkModule.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace Framework::Testing {

// An HTTP manager for callers of IHttpManager. It records each request with
// what its description held and completes it only when the test says, with
// a response text or an error. Register it with Register() and create it
// through the registry (it answers as "Framework.Http.HttpManager").
class FakeHttpManager final : public FrameworkModule, public Http::IHttpManager {
public:
    struct RecordedRequest {
        std::string url;
        std::string method;
        std::optional<Http::HttpRequestParam::HeaderMap> headers;
        std::optional<std::string> body;
        std::string responseType;
        float timeout = 0;
    };

    // Once per process; a program that links the real manager must not.
    static void Register();
    // Registered and created; none of the registry's managers may exist yet.
    static FakeHttpManager& Create();

    int Priority() const override { return 0; }
    void Init() override {}
    void InitDone() override {}
    void Shutdown() override {}

    const List<Http::IHttpHandle*>& TotalRequests() const override { return mPending; }
    void SetHttpHelper(std::shared_ptr<Http::IHttpHelper>) override {}
    Http::IHttpHandle* Request(std::string_view url, Http::HttpRequestParam* requestParam) override;
    void RemoveRequest(Http::IHttpHandle* handle) override;
    void RemoveAllRequests() override;

    const std::vector<RecordedRequest>& Requests() const noexcept { return mRequests; }
    // Completes request `index` (in order of issue) with a response text or
    // with an error; a request completes once.
    void Respond(std::size_t index, std::string text = {});
    void Fail(std::size_t index, std::string error);
    // Requests issued and not completed yet.
    std::size_t PendingCount() const noexcept { return static_cast<std::size_t>(mPending.Count()); }
    // Handles given back with Release.
    std::size_t ReleasedCount() const noexcept;
    // Whether the next Request raises "HttpHelper is invalid.", as a manager
    // without a transport does.
    void SetHelperMissing(bool missing) { mHelperMissing = missing; }

private:
    class Handle;
    void Complete(std::size_t index, std::optional<std::string> text, std::string error);

    std::vector<RecordedRequest> mRequests;
    std::vector<std::unique_ptr<Handle>> mHandles;
    List<Http::IHttpHandle*> mPending;
    bool mHelperMissing = false;
};

}  // namespace Framework::Testing
