#pragma once

#include "framework/base/List.h"
#include "framework/http/HttpRequestParam.h"
#include "framework/http/IHttpHandle.h"
#include "framework/http/IHttpHelper.h"

#include <memory>
#include <string_view>

namespace Framework::Http {

// Turns each request into a pooled handle and hands it at once to the
// installed transport; no queue, no cache, no retries. Main thread only.
class IHttpManager {
public:
    static constexpr std::string_view FullName = "Framework.Http.IHttpManager";

    virtual ~IHttpManager() = default;

    // The live list of pending handles, in order of issue.
    virtual const List<IHttpHandle*>& TotalRequests() const = 0;
    // Replaces any earlier transport.
    virtual void SetHttpHelper(std::shared_ptr<IHttpHelper> helper) = 0;
    // Raises FrameworkException "HttpHelper is invalid." without a
    // transport; none (and nothing sent) without a description. The
    // manager owns the description from here on.
    virtual IHttpHandle* Request(std::string_view url, HttpRequestParam* requestParam) = 0;
    // Releases the handle, pending or not.
    virtual void RemoveRequest(IHttpHandle* handle) = 0;
    // Releases every pending handle, in list order.
    virtual void RemoveAllRequests() = 0;
};

}  // namespace Framework::Http
