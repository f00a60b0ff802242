/*
 * Holds the method and body conversions that both HTTP transports share.
 */
#include "net/engine/TransportUtility.h"

#include <algorithm>

namespace EngineFramework {

std::string UpperCaseMethod(std::string_view method) {
    std::string upper(method);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
    return upper;
}

std::vector<std::uint8_t> BodyOf(const Framework::Http::HttpRequestParam& requestParam) {
    if (requestParam.IsBinary()) return requestParam.Bytes().value_or(std::vector<std::uint8_t>());
    // A missing text counts as empty and gives an empty body.
    const std::string& text = requestParam.Text() ? *requestParam.Text() : std::string();
    return {text.begin(), text.end()};
}

}  // namespace EngineFramework
