#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// The device's key-value preferences: integers, floats and texts under
// text keys, kept in memory and written to one file on Save. A value is
// read back only as the kind it was stored as; any other kind reads as the
// default. The setters raise ArgumentException for a key or text that is
// not valid UTF-8. Safe to use from any thread.
class DevicePreferences {
public:
    static std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0);
    static void SetInt(std::string_view key, std::int32_t value);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    static void SetFloat(std::string_view key, float value);
    static std::string GetString(std::string_view key, std::string_view defaultValue = {});
    static void SetString(std::string_view key, std::string_view value);

    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    // The keys in the order they were first set.
    static std::vector<std::string> Keys();

    // Writes every preference to the file (see PreferencesFile::Write).
    // Raises FrameworkException when the file cannot be written; the
    // preferences in memory stay as they are.
    static void Save();

    // The file the preferences live in; until Open is called, the file
    // "DevicePreferences.json" in the application's persistent data path as
    // it is at the first use.
    static std::filesystem::path FilePath();
    // Drops the preferences in memory and reads them from `file`. A file
    // that is missing or not a preferences file gives no preferences (the
    // latter with a warning on the console).
    static void Open(std::filesystem::path file);

    // Runs inside Save once the new file is complete and before it replaces
    // the old one (tests stop the writer there).
    static void SetBeforeReplaceHook(std::function<void()> hook);
};

}  // namespace Engine
