#pragma once

#include <cstddef>
#include <string_view>

namespace Packages {

// Locations, bundle names and file names: UTF-8 letters of any script,
// digits, '.', '_' and '-' in parts joined by '/', with no empty, "." or ".."
// part and no leading '/'. Builders and readers refuse anything else, so no
// name read from a manifest can leave the folder it is joined to.
inline constexpr std::size_t kMaxNameLength = 512;  // bytes

bool IsValidName(std::string_view name) noexcept;

// Raises Framework::FormatException "<place>: invalid name \"...\"".
void CheckName(std::string_view name, std::string_view place);

}  // namespace Packages
