#pragma once

#include <optional>
#include <string_view>

namespace Framework {

// The part of `path` after `folder` and its separator, when `path` lies
// inside `folder`; a prefix counts only up to a separator ("/a/assets" does
// not hold "/a/assetsX/b"). An empty folder holds nothing.
inline std::optional<std::string_view> RelativeToFolder(std::string_view path, std::string_view folder) {
    if (folder.empty() || path.size() <= folder.size() || path.substr(0, folder.size()) != folder) return std::nullopt;
    if (folder.back() == '/') return path.substr(folder.size());
    if (path[folder.size()] != '/') return std::nullopt;
    return path.substr(folder.size() + 1);
}

}  // namespace Framework
