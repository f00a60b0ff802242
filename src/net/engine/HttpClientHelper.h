#pragma once

#include "framework/base/Object.h"
#include "framework/http/IHttpHelper.h"

namespace EngineFramework {

// The default transport, over the platform's HTTP client. POST sends the
// bytes as they are, or the text as UTF-8 JSON; every other method goes as
// a GET without a body. Content headers of the map are dropped, and so are
// names the client does not accept; a header with a line break or NUL fails
// the request and nothing is sent. A request issued on the engine's main
// thread completes there, at the start of a frame; one that fails before it
// is sent completes before Request returns.
class HttpClientHelper final : public Framework::Object, public Framework::Http::IHttpHelper {
public:
    void Request(std::string_view url, Framework::Http::IHttpHandle* handle,
                 Framework::Http::HttpRequestParam* requestParam, Framework::Http::HttpCompleteCallback complete) override;
};

}  // namespace EngineFramework
