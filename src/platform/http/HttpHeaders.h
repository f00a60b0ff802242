#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Http {

enum class HeaderProblem : std::uint8_t {
    None,
    // CR, LF or NUL in the name or the value: it would split the header.
    ForbiddenCharacter,
    // A name that is not a token.
    InvalidName,
};

HeaderProblem CheckHeader(std::string_view name, std::string_view value) noexcept;

// A token of the HTTP grammar (method and header names).
bool IsToken(std::string_view text) noexcept;

// The error text for a header with that problem, its name made printable.
std::string HeaderError(std::string_view name, HeaderProblem problem);

}  // namespace Http
