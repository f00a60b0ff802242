#pragma once

#include "net/engine/HttpHelperBase.h"
#include "platform/engine/routine/Routine.h"

#include <string>

namespace EngineFramework {

// The transport over the engine's web request, one routine per request on
// this component: GET (headers and body unused) and POST (the headers as
// form fields, or the raw body when there are none), time-out in whole
// seconds. Another method completes the handle with "Request is
// unsupported." and ends the routine with that FrameworkException. The
// handle's token is not used: a released handle's request runs on.
class EngineWebRequestHelper final : public HttpHelperBase {
public:
    void Request(std::string_view url, Framework::Http::IHttpHandle* handle,
                 Framework::Http::HttpRequestParam* requestParam, Framework::Http::HttpCompleteCallback complete) override;

    // The routine Request starts, for callers that run it in one of their own.
    Engine::Routine RequestInternal(std::string url, Framework::Http::IHttpHandle* handle,
                                    Framework::Http::HttpRequestParam* requestParam,
                                    Framework::Http::HttpCompleteCallback complete);
};

}  // namespace EngineFramework
