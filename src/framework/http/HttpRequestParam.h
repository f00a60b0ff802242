#pragma once

#include "framework/base/Dictionary.h"
#include "framework/base/Reference.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Framework::Http {

// The pooled description of one request. It is its creator's until it is
// passed to IHttpManager::Request; the manager then returns it to the pool
// when the request completes.
class HttpRequestParam final : public IReference {
public:
    using HeaderMap = Dictionary<std::string, std::string>;

    // A text body (not binary).
    static HttpRequestParam* Create(std::string_view method, std::optional<HeaderMap> headers, std::string_view text,
                                    std::string_view responseType, float timeOut);
    // A byte body (binary).
    static HttpRequestParam* Create(std::string_view method, std::optional<HeaderMap> headers,
                                    std::vector<std::uint8_t> bytes, std::string_view responseType, float timeOut);

    // Seconds.
    float Timeout() const noexcept { return mTimeout; }
    // Compared case-insensitively by the transports.
    const std::string& Method() const noexcept { return mMethod; }
    const std::optional<HeaderMap>& Headers() const noexcept { return mHeaders; }
    const std::optional<std::string>& Text() const noexcept { return mText; }
    const std::optional<std::vector<std::uint8_t>>& Bytes() const noexcept { return mBytes; }
    bool IsBinary() const noexcept { return mIsBinary; }
    const std::string& ResponseType() const noexcept { return mResponseType; }
    // Every URL of the request, redirect targets included, must be https or
    // http to a loopback host; off by default.
    bool SecureOrLoopbackOnly() const noexcept { return mSecureOrLoopbackOnly; }
    void SetSecureOrLoopbackOnly(bool value) noexcept { mSecureOrLoopbackOnly = value; }

    void Release();
    void Clear() override;

private:
    static HttpRequestParam* Acquire(std::string_view method, std::optional<HeaderMap> headers,
                                     std::string_view responseType, float timeOut);

    float mTimeout = 0;
    std::string mMethod;
    std::optional<HeaderMap> mHeaders;
    std::optional<std::string> mText;
    std::optional<std::vector<std::uint8_t>> mBytes;
    bool mIsBinary = false;
    bool mSecureOrLoopbackOnly = false;
    std::string mResponseType;
};

}  // namespace Framework::Http
