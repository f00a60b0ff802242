#include "framework/io/PathInFolder.h"

#include <algorithm>
#include <string>
#include <system_error>

namespace Framework::IO {

namespace {

namespace fs = std::filesystem;

bool IsPlainRelativeName(std::string_view name) {
    // A zero byte would end the name the system is given early.
    if (name.empty() || name.find_first_of(std::string_view("\0\\", 2)) != std::string_view::npos) return false;
    for (;;) {
        const auto slash = name.find('/');
        const std::string_view part = name.substr(0, slash);
        if (part.empty() || part == "." || part == "..") return false;
        if (slash == std::string_view::npos) return true;
        name.remove_prefix(slash + 1);
    }
}

}  // namespace

std::optional<fs::path> PathInFolder(const fs::path& folder, std::string_view name) {
    if (!IsPlainRelativeName(name)) return std::nullopt;
    fs::path path = folder / fs::path(std::string(name));
    std::error_code error;
    const fs::path realFolder = fs::canonical(folder, error);
    if (error) return std::nullopt;
    const fs::path real = fs::weakly_canonical(path, error);
    if (error) return std::nullopt;
    // Part by part, so that "/data/res" does not hold "/data/resources".
    if (std::mismatch(realFolder.begin(), realFolder.end(), real.begin(), real.end()).first != realFolder.end()) {
        return std::nullopt;
    }
    return path;
}

}  // namespace Framework::IO
