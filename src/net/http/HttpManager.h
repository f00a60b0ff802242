#pragma once

#include "framework/http/IHttpManager.h"
#include "framework/module/FrameworkModule.h"
#include "net/http/HttpHandle.h"

#include <memory>
#include <string_view>

namespace Framework::Http {

// A transport may call a request's completion late, twice, or after the
// handle was released and handed to a new request: each request completes
// once, only into the handle it was issued with, and its description goes
// back to the pool exactly once. Once the manager is gone a completion
// writes nothing and only returns its description.
class HttpManager final : public FrameworkModule, public IHttpManager {
public:
    int Priority() const override { return 0; }
    void Init() override {}
    void InitDone() override {}
    // Pending requests stay as they are.
    void Shutdown() override {}

    const List<IHttpHandle*>& TotalRequests() const override { return mHandles->handles; }
    void SetHttpHelper(std::shared_ptr<IHttpHelper> helper) override { mHttpHelper = std::move(helper); }
    // A transport that throws leaves no handle behind: the exception reaches
    // the caller and the request is dropped.
    IHttpHandle* Request(std::string_view url, HttpRequestParam* requestParam) override;
    void RemoveRequest(IHttpHandle* handle) override;
    void RemoveAllRequests() override;

private:
    struct Call;
    static void RequestComplete(Call& call, std::any result, std::string_view error);
    // The result into the handle, when the manager and the handle are still there.
    static void Deliver(Call& call, std::any result, std::string_view error);

    std::shared_ptr<HttpPendingList> mHandles = std::make_shared<HttpPendingList>();
    std::shared_ptr<IHttpHelper> mHttpHelper;
};

}  // namespace Framework::Http
