/*
 * Keeps the preferences in one static store, filled from the file on first use. Getters and
 * setters go through Loaded, which fixes the path and reads the file if that has not happened yet,
 * and then work in memory; Save copies the entries and writes them out. One mutex guards the state
 * and the other queues whole saves. Save takes saveMutex first and mutex second, and no other
 * method takes saveMutex, so the two cannot deadlock.
 */
#include "platform/engine/services/storage/DevicePreferences.h"

#include "framework/base/Dictionary.h"
#include "framework/base/Exceptions.h"
#include "framework/base/Utf.h"
#include "platform/engine/services/app/Application.h"
#include "platform/engine/services/Console.h"
#include "platform/engine/services/storage/PreferencesFile.h"

#include <mutex>
#include <optional>

namespace Engine {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDefaultFileName = "DevicePreferences.json";

struct Store {
    // One save at a time, so the file always ends with the newest snapshot.
    std::mutex saveMutex;

    std::mutex mutex;  // guards everything below
    std::optional<fs::path> file;
    bool loaded = false;
    Framework::Dictionary<std::string, PreferenceValue> values;
    std::function<void()> beforeReplace;
};

Store& TheStore() {
    static Store store;
    return store;
}

// Needs s.file to be set and the caller to hold mutex. A missing file gives no entries and no
// warning.
void Load(Store& s) {
    s.values.Clear();
    // Set before the read, so that a file that fails is not read again, with another warning, at
    // the next access.
    s.loaded = true;
    try {
        if (auto entries = PreferencesFile::Read(*s.file))
            for (auto& [key, value] : *entries) s.values.Set(key, std::move(value));
    } catch (const Framework::Exception& e) {
        // A damaged or unreadable file must not stop the game; the next
        // Save replaces it.
        s.values.Clear();
        Console::LogWarning(std::string("Device preferences start empty: ") + e.what());
    }
}

// The caller holds the lock for these two.
const fs::path& ChosenFile(Store& s) {
    if (!s.file) s.file = fs::path(Application::PersistentDataPath()) / kDefaultFileName;
    return *s.file;
}

Store& Loaded(Store& s) {
    // Load dereferences s.file, so the path must be fixed first.
    ChosenFile(s);
    if (!s.loaded) Load(s);
    return s;
}

// The JSON library throws when it writes text that is not UTF-8. Checking here makes the faulty
// setter fail, not a later Save.
void CheckText(std::string_view text, const char* what) {
    if (!Framework::IsValidUtf8(text))
        throw Framework::ArgumentException(std::string("Preference ") + what + " is not valid UTF-8.");
}

void Put(std::string_view key, PreferenceValue value) {
    CheckText(key, "key");
    auto& s = TheStore();
    const std::lock_guard lock(s.mutex);
    Loaded(s).values.Set(std::string(key), std::move(value));
}

// Returns a copy made under the lock, since a pointer into the values could dangle once another
// thread changes them. With the integer 5 stored, Get<float> finds no float in the variant and
// returns the default, not 5.0.
template <class T>
T Get(std::string_view key, T defaultValue) {
    auto& s = TheStore();
    const std::lock_guard lock(s.mutex);
    const auto* value = Loaded(s).values.Find(std::string(key));
    if (!value) return defaultValue;
    const auto* typed = std::get_if<T>(value);
    return typed ? *typed : defaultValue;
}

}  // namespace

std::int32_t DevicePreferences::GetInt(std::string_view key, std::int32_t defaultValue) {
    return Get<std::int32_t>(key, defaultValue);
}
void DevicePreferences::SetInt(std::string_view key, std::int32_t value) { Put(key, value); }

float DevicePreferences::GetFloat(std::string_view key, float defaultValue) { return Get<float>(key, defaultValue); }
void DevicePreferences::SetFloat(std::string_view key, float value) { Put(key, value); }

std::string DevicePreferences::GetString(std::string_view key, std::string_view defaultValue) {
    return Get<std::string>(key, std::string(defaultValue));
}
void DevicePreferences::SetString(std::string_view key, std::string_view value) {
    CheckText(value, "text");
    // A string_view does not convert to the variant's std::string by itself, so the copy is
    // spelled out.
    Put(key, std::string(value));
}

bool DevicePreferences::HasKey(std::string_view key) {
    auto& s = TheStore();
    const std::lock_guard lock(s.mutex);
    return Loaded(s).values.ContainsKey(std::string(key));
}

void DevicePreferences::DeleteKey(std::string_view key) {
    auto& s = TheStore();
    const std::lock_guard lock(s.mutex);
    Loaded(s).values.Remove(std::string(key));
}

void DevicePreferences::DeleteAll() {
    auto& s = TheStore();
    const std::lock_guard lock(s.mutex);
    Loaded(s).values.Clear();
}

std::vector<std::string> DevicePreferences::Keys() {
    auto& s = TheStore();
    const std::lock_guard lock(s.mutex);
    std::vector<std::string> keys;
    // Loaded must run before the loop, which reads s.values directly.
    keys.reserve(Loaded(s).values.size());
    for (const auto& [key, value] : s.values) keys.push_back(key);
    return keys;
}

void DevicePreferences::Save() {
    auto& s = TheStore();
    const std::lock_guard saving(s.saveMutex);
    fs::path file;
    PreferencesFile::Entries entries;
    std::function<void()> hook;
    {
        // The block copies what the write needs and then releases mutex, so slow disk work does
        // not hold up getters and setters. A value set during the write waits for the next Save.
        const std::lock_guard lock(s.mutex);
        // Without this, a Save made before other uses would replace the existing file with an
        // empty list.
        Loaded(s);
        file = *s.file;
        entries.reserve(s.values.size());
        for (const auto& [key, value] : s.values) entries.emplace_back(key, value);
        hook = s.beforeReplace;
    }
    PreferencesFile::Write(file, entries, hook);
}

fs::path DevicePreferences::FilePath() {
    auto& s = TheStore();
    const std::lock_guard lock(s.mutex);
    return ChosenFile(s);
}

// Reads the new file at once, not at the next access. A Save that has already taken its snapshot
// still writes to the earlier path.
void DevicePreferences::Open(fs::path file) {
    auto& s = TheStore();
    const std::lock_guard lock(s.mutex);
    s.file = std::move(file);
    Load(s);
}

void DevicePreferences::SetBeforeReplaceHook(std::function<void()> hook) {
    auto& s = TheStore();
    const std::lock_guard lock(s.mutex);
    s.beforeReplace = std::move(hook);
}

}  // namespace Engine
