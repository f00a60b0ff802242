/*
 * Turns typed reads and writes into text entries of the helper's store. Getters go through Stored,
 * which answers none for an empty or absent key, and they then return the caller's default.
 * Setters turn the value into text and hand it to Store. Load and Save pass no group name, so they
 * act on the whole helper, including entries of other groups that share it.
 */
#include "framework/setting/Setting.h"

#include "framework/base/Exceptions.h"
#include "framework/utility/Json.h"
#include "framework/utility/NumberFormat.h"
#include "framework/utility/Text.h"

#include <charconv>
#include <utility>
#include <vector>

namespace Framework::Setting {

Setting::Setting(std::string name, std::shared_ptr<ISettingHelper> settingHelper)
    : mName(std::move(name)), mSettingHelper(std::move(settingHelper)) {
    // Tests the member because the parameter has been moved from; after this the methods use the
    // helper without a null test.
    if (!mSettingHelper) throw FrameworkException("Setting helper is invalid.");
}

const Dictionary<std::string, std::string>* Setting::AllSettings() const { return mSettingHelper->AllSettings(); }

bool Setting::Load() { return mSettingHelper->Load(); }

bool Setting::Save() { return mSettingHelper->Save(); }

bool Setting::HasSetting(std::string_view key) const { return mSettingHelper->HasSetting(InnerKey(key)); }

bool Setting::RemoveSetting(std::string_view key) { return mSettingHelper->RemoveSetting(InnerKey(key)); }

void Setting::RemoveAllSettings() {
    // Emptying the whole store would take other groups and every other
    // device preference with it.
    const Dictionary<std::string, std::string>* all = mSettingHelper->AllSettings();
    // Raised before anything is removed, so a refused call leaves the store as it was.
    if (all == nullptr) {
        throw FrameworkException(Utility::Text::Format(
            "Can not remove all settings of '{0}': its setting helper can not list its keys.", mName));
    }
    // The dot belongs to the prefix: for a group "Audio" the key "Audio.volume" matches, while
    // "Audio2.volume" does not.
    const std::string prefix = mName + ".";
    // The keys are copied first, since removing entries while walking the helper's own dictionary
    // could invalidate the loop.
    std::vector<std::string> keys;
    for (const auto& [key, value] : *all) {
        if (key.starts_with(prefix)) keys.push_back(key);
    }
    for (const std::string& key : keys) mSettingHelper->RemoveSetting(key);
}

bool Setting::GetBool(std::string_view key, bool defaultValue) const {
    const auto text = Stored(key);
    // Other stored text, such as "1" or "True", reads as false even when the default is true.
    return text ? *text == "true" : defaultValue;
}

void Setting::SetBool(std::string_view key, bool value) { Store(key, value ? "true" : "false"); }

int Setting::GetInt(std::string_view key, int defaultValue) const {
    const auto text = Stored(key);
    return text ? Utility::NumberFormat::ParseInt(*text) : defaultValue;
}

void Setting::SetInt(std::string_view key, int value) {
    char buffer[16];
    // to_chars ignores the locale and writes no terminator, so the length comes from the returned
    // end: 3 for -25. The longest 32-bit value, -2147483648, takes 11 of the 16 characters.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    Store(key, std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
}

float Setting::GetFloat(std::string_view key, float defaultValue) const {
    const auto text = Stored(key);
    return text ? Utility::NumberFormat::ParseFloat(*text) : defaultValue;
}

void Setting::SetFloat(std::string_view key, float value) {
    std::string text;
    Utility::NumberFormat::AppendFloat(text, value, {});
    Store(key, text);
}

std::string Setting::GetString(std::string_view key, std::string_view defaultValue) const {
    auto text = Stored(key);
    return text ? std::move(*text) : std::string(defaultValue);
}

void Setting::SetString(std::string_view key, std::string_view value) { Store(key, value); }

std::any Setting::GetObject(const Type& type, std::string_view key, std::any defaultValue) const {
    const auto text = Stored(key);
    return text ? Utility::Json::ToObject(&type, *text) : defaultValue;
}

void Setting::SetObject(std::string_view key, const std::any& obj) {
    // Store would drop the empty key anyway; leaving here also skips the JSON conversion.
    if (key.empty()) return;
    Store(key, Utility::Json::ToJson(obj));
}

std::string Setting::InnerKey(std::string_view key) const {
    std::string inner;
    // Room for the name, the dot and the key: "Game" and "level" need 4 + 1 + 5 = 10 characters.
    inner.reserve(mName.size() + 1 + key.size());
    inner.append(mName).append(".").append(key);
    return inner;
}

std::optional<std::string> Setting::Stored(std::string_view key) const {
    if (key.empty()) return std::nullopt;
    const std::string inner = InnerKey(key);
    // Asking first keeps a stored empty text apart from a missing entry, which alone gets the
    // default.
    if (!mSettingHelper->HasSetting(inner)) return std::nullopt;
    return mSettingHelper->GetSetting(inner);
}

void Setting::Store(std::string_view key, std::string_view text) {
    if (key.empty()) return;
    mSettingHelper->AddSetting(InnerKey(key), text);
}

}  // namespace Framework::Setting
