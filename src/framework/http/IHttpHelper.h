#pragma once

#include <any>
#include <functional>
#include <string_view>

namespace Framework::Http {

class HttpRequestParam;
class IHttpHandle;

// The result is a std::string for a text body, a std::vector<std::uint8_t>
// for bytes, or empty; a non-empty error means failure.
using HttpCompleteCallback =
    std::function<void(IHttpHandle* handle, HttpRequestParam* requestParam, std::any result, std::string_view error)>;

// A transport of the HTTP manager. It performs the request and calls
// `complete` once, on the thread that issued the request when that is the
// engine's main thread. It reads the description and leaves it unchanged.
class IHttpHelper {
public:
    virtual ~IHttpHelper() = default;

    virtual void Request(std::string_view url, IHttpHandle* handle, HttpRequestParam* requestParam,
                         HttpCompleteCallback complete) = 0;
};

}  // namespace Framework::Http
