/*
 * Turns a response body into valid UTF-8 text and decides whether a URL's scheme and host satisfy
 * a request's rule.
 */
#include "platform/http/HttpMessage.h"

#include "framework/base/Utf.h"

#include <string_view>

namespace Http {

std::string BodyText(std::span<const std::uint8_t> body) {
    std::string_view text(reinterpret_cast<const char*>(body.data()), body.size());
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    if (Framework::IsValidUtf8(text)) return std::string(text);
    return Framework::SanitizeUtf8(text);
}

std::string_view UrlRuleText(UrlRule rule) noexcept {
    return rule == UrlRule::SecureOrLoopback ? "https, or http only to a loopback host" : "http or https";
}

namespace {

bool IsLoopbackIpv4(std::string_view host) noexcept {
    if (!host.starts_with("127.")) return false;
    int dots = 0;
    int digits = 0;
    for (char c : host) {
        if (c == '.') {
            if (digits == 0) return false;
            ++dots;
            digits = 0;
        } else if (c >= '0' && c <= '9' && digits < 3) {
            ++digits;
        } else {
            return false;
        }
    }
    return dots == 3 && digits > 0;
}

}  // namespace

bool UrlRuleAllows(UrlRule rule, std::string_view scheme, std::string_view host) noexcept {
    if (scheme != "http" && scheme != "https") return false;
    if (rule == UrlRule::Any || scheme == "https") return true;
    // The comparisons are exact: the host must come in lower case, an IPv6 address with its
    // brackets.
    return host == "localhost" || host == "[::1]" || IsLoopbackIpv4(host);
}

}  // namespace Http
