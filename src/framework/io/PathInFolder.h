#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace Framework::IO {

// `folder / name` when `name`, taken from outside, names a place inside
// `folder`: a relative name of '/'-separated parts, none of them empty, "."
// or "..", holding no '\' and no zero byte, and not led out of the folder
// by a symbolic link. The place need not exist; the folder must. None
// otherwise.
std::optional<std::filesystem::path> PathInFolder(const std::filesystem::path& folder, std::string_view name);

}  // namespace Framework::IO
