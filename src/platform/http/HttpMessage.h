#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace Http {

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
    // After redirects.
    std::string url;
};

// The body as UTF-8 text: a leading byte-order mark dropped, invalid
// sequences replaced.
std::string BodyText(std::span<const std::uint8_t> body);

}  // namespace Http
