/*
 * Translates between preference entries and a JSON document made of a version number and an entry
 * list. Write passes Serialize's text to ReplaceFile; Read passes the file's text to Parse, which
 * raises at the first thing wrong, so a caller never gets a partial list. An entry is an object
 * with "key" and one of "int", "float" or "string", and that member's name carries the value's
 * kind. No state is kept here, so callers do their own locking.
 */
#include "platform/engine/services/storage/PreferencesFile.h"

#include "framework/base/Exceptions.h"
#include "framework/io/ReadWholeFile.h"
#include "framework/io/ReplaceFile.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <unordered_map>

namespace Engine {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Parse accepts exactly this number, so changing it makes existing files unreadable unless Parse
// also learns to take the old one.
constexpr int kFormatVersion = 1;

// Floats are kept as text because a JSON number would pass through double, turning 0.1f into
// 0.10000000149011612, and the library writes infinities and NaN as null.
std::string FloatText(float value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars writes no terminator, so the length comes from result.ptr. The shortest text of a
    // float, such as "-1.1754944e-38", fits the buffer easily.
    return std::string(buffer, result.ptr);
}

float ParseFloat(const std::string& text, std::size_t index) {
    float value = 0;
    const auto* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character it cannot use, so the end is compared as well:
    // "1.5x" yields 1.5 with ptr at the 'x' and is refused.
    if (result.ec != std::errc() || result.ptr != end)
        throw Framework::FormatException(fmt::format("Preference entry {} holds no float: \"{}\".", index, text));
    return value;
}

// The first kind present decides, in the order int, float, string: an entry with both "int" and
// "string" reads as an integer. The index serves only the messages.
PreferenceValue ParseValue(const Json& entry, std::size_t index) {
    if (const auto it = entry.find("int"); it != entry.end()) {
        if (!it->is_number_integer())
            throw Framework::FormatException(fmt::format("Preference entry {} holds no integer.", index));
        // Taken as 64 bits so the range can be tested: 2147483648 is refused here, while a direct
        // 32-bit read would wrap to -2147483648.
        const auto value = it->get<std::int64_t>();
        if (value < INT32_MIN || value > INT32_MAX)
            throw Framework::FormatException(fmt::format("Preference entry {} is outside 32 bits.", index));
        return static_cast<std::int32_t>(value);
    }
    if (const auto it = entry.find("float"); it != entry.end()) {
        if (!it->is_string())
            throw Framework::FormatException(fmt::format("Preference entry {} holds no float text.", index));
        return ParseFloat(it->get_ref<const std::string&>(), index);
    }
    if (const auto it = entry.find("string"); it != entry.end()) {
        if (!it->is_string())
            throw Framework::FormatException(fmt::format("Preference entry {} holds no text.", index));
        return it->get<std::string>();
    }
    throw Framework::FormatException(fmt::format("Preference entry {} has no int, float or string.", index));
}

[[noreturn]] void ThrowIo(const std::string& what, const fs::path& path, int error) {
    throw Framework::FrameworkException(fmt::format("{} \"{}\": {}", what, path.string(), std::strerror(error)));
}

}  // namespace

std::string PreferencesFile::Serialize(const Entries& entries) {
    Json list = Json::array();
    for (const auto& [key, value] : entries) {
        Json entry = {{"key", key}};
        std::visit(
            [&entry](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                // The final branch takes whatever is neither integer nor float, so a kind added to
                // PreferenceValue needs its own branch before it.
                if constexpr (std::is_same_v<T, std::int32_t>) entry["int"] = v;
                else if constexpr (std::is_same_v<T, float>) entry["float"] = FloatText(v);
                else entry["string"] = v;
            },
            value);
        list.push_back(std::move(entry));
    }
    const Json document = {{"version", kFormatVersion}, {"entries", std::move(list)}};
    return document.dump(1, '\t') + "\n";
}

PreferencesFile::Entries PreferencesFile::Parse(std::string_view text) {
    Json document;
    try {
        document = Json::parse(text);
    } catch (const Json::exception& e) {
        // Rewrapped because DevicePreferences catches Framework::Exception while loading; the
        // library's own exception would pass through that handler.
        throw Framework::FormatException(fmt::format("Preferences are not JSON: {}", e.what()));
    }
    if (!document.is_object()) throw Framework::FormatException("Preferences are not a JSON object.");
    const auto version = document.find("version");
    // The tests run left to right: get is reached only for an integer that exists, as it throws
    // the library's exception on a wrong type.
    if (version == document.end() || !version->is_number_integer() || version->get<std::int64_t>() != kFormatVersion)
        throw Framework::FormatException(fmt::format("Preferences are not of format version {}.", kFormatVersion));
    const auto list = document.find("entries");
    if (list == document.end() || !list->is_array())
        throw Framework::FormatException("Preferences have no entry list.");

    Entries entries;
    // Maps a key to its index in entries. For a=1, b=2, a=3 the third entry finds a at 0 and
    // overwrites it, giving a=3, b=2: the last value in the first position.
    std::unordered_map<std::string, std::size_t> positions;
    for (std::size_t i = 0; i < list->size(); ++i) {
        const Json& entry = (*list)[i];
        if (!entry.is_object()) throw Framework::FormatException(fmt::format("Preference entry {} is not an object.", i));
        const auto key = entry.find("key");
        if (key == entry.end() || !key->is_string())
            throw Framework::FormatException(fmt::format("Preference entry {} has no key.", i));
        PreferenceValue value = ParseValue(entry, i);
        const auto& name = key->get_ref<const std::string&>();
        if (const auto at = positions.find(name); at != positions.end()) {
            entries[at->second].second = std::move(value);
            continue;
        }
        positions.emplace(name, entries.size());
        entries.emplace_back(name, std::move(value));
    }
    return entries;
}

std::optional<PreferencesFile::Entries> PreferencesFile::Read(const fs::path& file) {
    std::error_code error;
    const auto text = Framework::IO::ReadWholeFile(file, error);
    if (!text) {
        // Only a missing file counts as having no preferences. Other errors, such as denied
        // access, raise, so that callers can tell the two apart.
        if (error == std::errc::no_such_file_or_directory) return std::nullopt;
        ThrowIo("Cannot read", file, error.value());
    }
    return Parse(*text);
}

void PreferencesFile::Write(const fs::path& file, const Entries& entries, const std::function<void()>& beforeReplace) {
    Framework::IO::ReplaceFile(file, Serialize(entries), beforeReplace);
}

}  // namespace Engine
