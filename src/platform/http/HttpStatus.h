#pragma once

#include <string_view>

namespace Http {

// The reason phrase of a status code ("Not Found" for 404); empty for a
// code without one.
std::string_view StatusCodeName(int statusCode) noexcept;

constexpr bool IsSuccessStatus(int statusCode) noexcept { return statusCode >= 200 && statusCode <= 299; }

}  // namespace Http
