#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace Engine {

using PreferenceValue = std::variant<std::int32_t, float, std::string>;

// The file that keeps the device preferences: JSON text holding the
// entries in order, each with its kind. Floats are written as their
// shortest exact text, so every value, infinities and NaN included,
// reads back bit for bit.
class PreferencesFile {
public:
    using Entries = std::vector<std::pair<std::string, PreferenceValue>>;

    static std::string Serialize(const Entries& entries);
    // Raises FormatException naming what is wrong; a key given twice keeps
    // its last value.
    static Entries Parse(std::string_view text);

    // None when the file does not exist; raises FrameworkException when it
    // cannot be read and FormatException when it is not a preferences file.
    static std::optional<Entries> Read(const std::filesystem::path& file);

    // Writes a complete temporary file beside `file`, flushes it to the disk
    // and renames it over `file`, so a crash leaves either the old or the
    // new file, never a part of one. `beforeReplace` runs between the two
    // steps. Raises FrameworkException when any step fails.
    static void Write(const std::filesystem::path& file, const Entries& entries,
                      const std::function<void()>& beforeReplace = {});
};

}  // namespace Engine
