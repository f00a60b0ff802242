/*
 * Turns a resource path without an extension into a file and loads it. The loaders give Find a
 * filter on the extension and return null when nothing matches, while a file that is found but
 * cannot be read or parsed raises. LoadSprite builds on LoadTexture2D. The root is the only shared
 * state; it is copied out under its mutex, so file work runs without the lock.
 */
#include "platform/engine/services/storage/BuiltinResources.h"

#include "framework/base/Exceptions.h"
#include "framework/io/PathInFolder.h"
#include "framework/io/ReadWholeFile.h"
#include "platform/engine/services/app/Application.h"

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
    // Empty means the default folder, which Root then works out anew at each call.
    std::optional<fs::path> root;
};

ResourcesState& State() {
    static ResourcesState state;
    return state;
}

// A file below the root whose name is the path's last part plus an
// extension the filter takes; the first in name order when several are.
template <class Accept>
std::optional<fs::path> Find(const fs::path& root, std::string_view path, Accept accept) {
    const auto named = Framework::IO::PathInFolder(root, path);
    if (!named) return std::nullopt;
    const fs::path stem = named->filename();
    std::error_code ec;
    std::vector<fs::path> matches;
    // The error_code forms do not throw: a missing folder sets ec, the loop body never runs and
    // the result is no match.
    for (fs::directory_iterator it(named->parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& file = it->path();
        // stem() drops only the last extension. A file "a.b.json" has the stem "a.b", so it is
        // found as "a.b" and not as "a".
        if (file.stem() != stem || !accept(file.extension().string())) continue;
        if (!it->is_regular_file(ec)) continue;
        matches.push_back(file.filename());
    }
    if (matches.empty()) return std::nullopt;
    // Directory order is unspecified, so without the sort the choice between "a.json" and "a.txt"
    // could differ between devices.
    std::sort(matches.begin(), matches.end());
    // The match itself may be a link that leads out.
    const std::string_view folder = path.substr(0, path.rfind('/') + 1);
    // folder keeps its closing '/', or is empty for a path without one, as npos + 1 wraps to 0.
    // "Config/English" gives "Config/" and then "Config/English.json".
    return Framework::IO::PathInFolder(root, std::string(folder) + matches.front().string());
}

std::vector<std::uint8_t> ReadBytes(const fs::path& file) {
    std::error_code error;
    auto bytes = Framework::IO::ReadWholeFile<std::vector<std::uint8_t>>(file, error);
    if (!bytes) {
        throw Framework::FrameworkException(
            fmt::format("Cannot read the resource \"{}\": {}", file.string(), error.message()));
    }
    // Moves the vector out of the optional; returning *bytes plainly would copy it.
    return std::move(*bytes);
}

}  // namespace

TextAsset::TextAsset(std::string name, std::vector<std::uint8_t> bytes)
    : mName(std::move(name)), mBytes(std::move(bytes)) {}

// The result points into mBytes, so it must not outlive the asset. Only the view skips the three
// mark bytes; Bytes() still holds them.
std::string_view TextAsset::Text() const noexcept {
    std::string_view text(reinterpret_cast<const char*>(mBytes.data()), mBytes.size());
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    return text;
}

DataAsset::DataAsset(std::string name, nlohmann::json data) : mName(std::move(name)), mData(std::move(data)) {}

std::shared_ptr<const TextAsset> BuiltinResources::LoadTextAsset(std::string_view path) {
    // Images pass this filter too: with "a.json" and "a.png" side by side, the first in name
    // order, "a.json", is loaded.
    const auto file = Find(Root(), path, [](const std::string& extension) { return extension != kDataExtension; });
    if (!file) return nullptr;
    return std::make_shared<const TextAsset>(file->stem().string(), ReadBytes(*file));
}

std::shared_ptr<const DataAsset> BuiltinResources::LoadDataAsset(std::string_view path) {
    const auto file = Find(Root(), path, [](const std::string& extension) { return extension == kDataExtension; });
    if (!file) return nullptr;
    const auto bytes = ReadBytes(*file);
    // The last argument turns the parser's exceptions off. Bad input comes back as a discarded
    // value, which is then raised as a FormatException naming the resource.
    auto data = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (data.is_discarded())
        throw Framework::FormatException(fmt::format("The data asset \"{}\" is not JSON.", std::string(path)));
    return std::make_shared<const DataAsset>(file->stem().string(), std::move(data));
}

std::shared_ptr<Texture2D> BuiltinResources::LoadTexture2D(std::string_view path) {
    const auto file = Find(Root(), path, [](const std::string& extension) { return extension == ".png"; });
    if (!file) return nullptr;
    return Texture2D::DecodePng(ReadBytes(*file), file->stem().string());
}

std::shared_ptr<Sprite> BuiltinResources::LoadSprite(std::string_view path) {
    auto texture = LoadTexture2D(path);
    if (!texture) return nullptr;
    const Rect whole{0, 0, static_cast<float>(texture->Width()), static_cast<float>(texture->Height())};
    // Copied beforehand because the call below moves texture away, and the order in which
    // arguments are evaluated is unspecified.
    std::string name = texture->Name();
    return std::make_shared<Sprite>(std::move(name), std::move(texture), whole);
}

fs::path BuiltinResources::Root() {
    auto& s = State();
    const std::lock_guard lock(s.mutex);
    return s.root ? *s.root : fs::path(Application::DataPath()) / "Resources";
}

void BuiltinResources::SetRoot(fs::path folder) {
    auto& s = State();
    const std::lock_guard lock(s.mutex);
    if (folder.empty()) s.root.reset();
    else s.root = std::move(folder);
}

}  // namespace Engine
