/*
 * Finds resource files by a path without extension below one root folder and loads them as text or
 * as JSON data. A load copies the root, checks the path part by part, looks through the named
 * folder for a matching stem and then reads the file. The extension decides which of the two
 * loaders may take a file. A resource that isn't found gives null, while one that is found but
 * can't be read or parsed throws.
 */
#include "platform/engine/services/BuiltinResources.h"

#include "framework/base/Exceptions.h"
#include "framework/io/ReadWholeFile.h"
#include "platform/engine/services/Application.h"

#include <fmt/format.h>

#include <algorithm>
#include <mutex>
#include <optional>
#include <system_error>

namespace Engine {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kDataExtension = ".asset";

struct ResourcesState {
    std::mutex mutex;
    // Empty while no root has been set; Root then works out the default on each call.
    std::optional<fs::path> root;
};

ResourcesState& State() {
    static ResourcesState state;
    return state;
}

// The folder and file stem a resource path names, or none when the path
// cannot name a resource below the root.
struct Location {
    fs::path folder;
    std::string stem;
};

// Splits at '/': "ui/icons/star" gives the folder root/ui/icons and the stem "star". An empty part
// is refused, so "a//b" and "a/" name nothing.
std::optional<Location> Locate(const fs::path& root, std::string_view path) {
    // A backslash is a separator on Windows and would slip past the split at '/'; a NUL would cut
    // the name short in system calls.
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos ||
        path.find('\0') != std::string_view::npos)
        return std::nullopt;
    fs::path folder = root;
    std::string_view rest = path;
    for (;;) {
        const auto slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        // Checked before the part is appended, so ".." can't climb out of the root.
        if (part.empty() || part == "." || part == "..") return std::nullopt;
        if (slash == std::string_view::npos) return Location{std::move(folder), std::string(part)};
        folder /= part;
        rest.remove_prefix(slash + 1);
    }
}

// A file below the root whose name is `stem` plus an extension the filter
// takes; the first in name order when several are.
template <class Accept>
std::optional<fs::path> Find(const fs::path& root, std::string_view path, Accept accept) {
    const auto location = Locate(root, path);
    if (!location) return std::nullopt;
    std::error_code ec;
    std::vector<fs::path> matches;
    // Errors go to ec instead of being thrown, so a folder that doesn't exist simply yields no
    // matches.
    for (fs::directory_iterator it(location->folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& file = it->path();
        // The stem lacks just the last extension: "star" matches "star.png" but not "star.v2.png",
        // whose stem is "star.v2".
        if (file.stem() != location->stem || !accept(file.extension().string())) continue;
        if (!it->is_regular_file(ec)) continue;
        matches.push_back(file);
    }
    if (matches.empty()) return std::nullopt;
    // Directory order is unspecified; sorting makes the choice between "star.png" and "star.txt"
    // the same on every run.
    std::sort(matches.begin(), matches.end());
    // A link may point anywhere; only what really lies below the root counts.
    std::error_code fileError;
    std::error_code rootError;
    const fs::path real = fs::weakly_canonical(matches.front(), fileError);
    const fs::path realRoot = fs::weakly_canonical(root, rootError);
    if (fileError || rootError) return std::nullopt;
    // Compares whole path parts, not characters: with the root /data/res, a file in /data/res2 is
    // outside although its text starts the same.
    if (std::mismatch(realRoot.begin(), realRoot.end(), real.begin(), real.end()).first != realRoot.end())
        return std::nullopt;
    return matches.front();
}

std::vector<std::uint8_t> ReadBytes(const fs::path& file) {
    std::error_code error;
    auto bytes = Framework::IO::ReadWholeFile<std::vector<std::uint8_t>>(file, error);
    if (!bytes) {
        throw Framework::FrameworkException(
            fmt::format("Cannot read the resource \"{}\": {}", file.string(), error.message()));
    }
    return std::move(*bytes);
}

}  // namespace

TextAsset::TextAsset(std::string name, std::vector<std::uint8_t> bytes)
    : mName(std::move(name)), mBytes(std::move(bytes)) {}

// The view points into the asset's bytes and is valid only as long as the asset lives. A leading
// UTF-8 byte order mark is skipped in the view but stays in the bytes.
std::string_view TextAsset::Text() const noexcept {
    std::string_view text(reinterpret_cast<const char*>(mBytes.data()), mBytes.size());
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    return text;
}

DataAsset::DataAsset(std::string name, nlohmann::json data) : mName(std::move(name)), mData(std::move(data)) {}

std::shared_ptr<const TextAsset> BuiltinResources::LoadTextAsset(std::string_view path) {
    // Takes every other extension, and files with none, so a data asset is never returned as text.
    const auto file = Find(Root(), path, [](const std::string& extension) { return extension != kDataExtension; });
    if (!file) return nullptr;
    return std::make_shared<const TextAsset>(file->stem().string(), ReadBytes(*file));
}

std::shared_ptr<const DataAsset> BuiltinResources::LoadDataAsset(std::string_view path) {
    const auto file = Find(Root(), path, [](const std::string& extension) { return extension == kDataExtension; });
    if (!file) return nullptr;
    const auto bytes = ReadBytes(*file);
    // With exceptions turned off, a parse error gives a discarded value, which is replaced below
    // by an exception naming the asset.
    auto data = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (data.is_discarded())
        throw Framework::FormatException(fmt::format("The data asset \"{}\" is not JSON.", std::string(path)));
    return std::make_shared<const DataAsset>(file->stem().string(), std::move(data));
}

// Returns a copy made under the lock, so the file search runs unlocked and isn't disturbed by a
// later SetRoot.
fs::path BuiltinResources::Root() {
    auto& s = State();
    const std::lock_guard lock(s.mutex);
    return s.root ? *s.root : fs::path(Application::DataPath()) / "Resources";
}

void BuiltinResources::SetRoot(fs::path folder) {
    auto& s = State();
    const std::lock_guard lock(s.mutex);
    // An empty folder brings back the default root.
    if (folder.empty()) s.root.reset();
    else s.root = std::move(folder);
}

}  // namespace Engine
