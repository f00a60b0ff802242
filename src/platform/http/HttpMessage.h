#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Http {

// Which URLs a request may reach: its first URL and every redirect target.
enum class UrlRule : std::uint8_t {
    Any,               // http or https
    SecureOrLoopback,  // https, or http only to a loopback host
};

// What the rule allows, as a failure names it.
std::string_view UrlRuleText(UrlRule rule) noexcept;
// Of a URL already split by the client: its scheme and host, lower case.
bool UrlRuleAllows(UrlRule rule, std::string_view scheme, std::string_view host) noexcept;

struct HttpRequest {
    // http or https only.
    std::string url;
    // GET sends no body; any other method sends `body` when there is one.
    std::string method = "GET";
    // In this order.
    std::vector<std::pair<std::string, std::string>> headers;
    std::optional<std::vector<std::uint8_t>> body;
    // Of the body; none sends no Content-Type.
    std::string contentType;
    // For the whole exchange, redirects included; zero means none.
    std::chrono::milliseconds timeout{0};
    // Ends the request when no byte arrives for this long (whole seconds);
    // zero means none. A slow body still coming is not cut.
    std::chrono::milliseconds stallTimeout{0};
    // A longer body fails with TooLarge; zero keeps the client's setting.
    std::size_t maxBodyBytes = 0;
    // When set, a 200 or 206 body goes to this file instead of the
    // response: a 206 lands after the first `rangeStart` bytes, a 200
    // replaces the file. Other answers stay in the response's body.
    std::string bodyFile;
    // Asks for the body from this byte on ("Range: bytes=N-"); zero asks for all.
    std::uint64_t rangeStart = 0;
    // A URL that breaks it is never sent to: the first fails as Refused, a
    // redirect target as Redirect, each naming the rule.
    UrlRule urlRule = UrlRule::Any;
};

enum class HttpFailure : std::uint8_t {
    None,        // an answer arrived, whatever its status
    Refused,     // not sent: the request itself is not acceptable
    Connection,  // name resolution, connection, TLS or transfer failed
    Timeout,
    Cancelled,
    TooLarge,    // the body went over the response cap
    Redirect,    // too many redirects, or one that is not followed
};

struct HttpResponse {
    HttpFailure failure = HttpFailure::None;
    // Empty exactly when failure is None.
    std::string error;
    int status = 0;
    std::vector<std::uint8_t> body;
    // With a body file: where this answer's bytes began in it, and how many
    // arrived (also when the transfer failed part way).
    std::uint64_t bodyOffset = 0;
    std::uint64_t bodyBytes = 0;
    // After redirects.
    std::string url;
};

// The body as UTF-8 text: a leading byte-order mark dropped, invalid
// sequences replaced.
std::string BodyText(std::span<const std::uint8_t> body);

}  // namespace Http
