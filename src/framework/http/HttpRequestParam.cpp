/*
 * Builds pooled request descriptions and resets them for reuse. Both Create forms fill the common
 * fields through Acquire, then set one body field and the flag that tells which one it is. The
 * other body field is not touched, so its being empty rests on Clear.
 */
#include "framework/http/HttpRequestParam.h"

#include "framework/reference/ReferencePool.h"

#include <utility>

namespace Framework::Http {

HttpRequestParam* HttpRequestParam::Acquire(std::string_view method, std::optional<HeaderMap> headers,
                                            std::string_view responseType, float timeOut) {
    auto* param = ReferencePool::Acquire<HttpRequestParam>();
    param->mMethod = method;
    param->mHeaders = std::move(headers);
    param->mResponseType = responseType;
    param->mTimeout = timeOut;
    return param;
}

HttpRequestParam* HttpRequestParam::Create(std::string_view method, std::optional<HeaderMap> headers,
                                           std::string_view text, std::string_view responseType, float timeOut) {
    HttpRequestParam* param = Acquire(method, std::move(headers), responseType, timeOut);
    // Empty text still sets the optional, so Text() then holds an empty string rather than none.
    param->mText = std::string(text);
    param->mIsBinary = false;
    return param;
}

HttpRequestParam* HttpRequestParam::Create(std::string_view method, std::optional<HeaderMap> headers,
                                           std::vector<std::uint8_t> bytes, std::string_view responseType,
                                           float timeOut) {
    HttpRequestParam* param = Acquire(method, std::move(headers), responseType, timeOut);
    param->mBytes = std::move(bytes);
    param->mIsBinary = true;
    return param;
}

void HttpRequestParam::Release() { ReferencePool::Release(this); }

// Must reset every field: neither Create form sets mSecureOrLoopbackOnly, for example, so a value
// left here would carry over to the next request that gets this object.
void HttpRequestParam::Clear() {
    mTimeout = 0;
    mMethod.clear();
    mHeaders.reset();
    mText.reset();
    mBytes.reset();
    mIsBinary = false;
    mSecureOrLoopbackOnly = false;
    mResponseType.clear();
}

}  // namespace Framework::Http
