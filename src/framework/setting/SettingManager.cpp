/*
 * Routes calls to setting groups looked up by name and keeps the runtime flags. The by-name
 * methods start with GetSetting and hand the key and value on to the group it finds, which does
 * the conversion and storage. A group must therefore be made with CreateSetting before values
 * written to it are kept. The flags take another path: they live in a static dictionary that no
 * group or helper touches.
 */
#include "framework/setting/SettingManager.h"

#include "framework/setting/Setting.h"

#include <utility>

namespace Framework::Setting {

// Destroys the groups, so pointers handed out before are no longer valid. Texts in the helpers and
// the runtime flags are not touched.
void SettingManager::Init() { mSettings.Clear(); }

ISetting* SettingManager::CreateSetting(std::string_view settingName, std::shared_ptr<ISettingHelper> settingHelper) {
    // For a known name the given helper is let go without being looked at, so even a null one
    // raises nothing here.
    if (ISetting* existing = GetSetting(settingName)) return existing;
    std::string name(settingName);
    // A null helper raises in this constructor, before Add, so a failed call leaves no half-made
    // group in the table.
    auto setting = std::make_unique<Setting>(name, std::move(settingHelper));
    // Taken before the move below, which leaves the unique_ptr empty.
    ISetting* created = setting.get();
    mSettings.Add(name, std::move(setting));
    return created;
}

ISetting* SettingManager::GetSetting(std::string_view settingName) const {
    // Find gives a pointer to the stored unique_ptr, or null, so the group itself is one step
    // further.
    const auto* setting = mSettings.Find(std::string(settingName));
    return setting ? setting->get() : nullptr;
}

std::vector<ISetting*> SettingManager::GetAllSettings() const {
    // A separate list of borrowed pointers: creating a group while walking it does not disturb the
    // walk.
    std::vector<ISetting*> all;
    all.reserve(mSettings.size());
    for (const auto& [name, setting] : mSettings) all.push_back(setting.get());
    return all;
}

void SettingManager::LoadAll() {
    // The results are ignored, so one failed load neither stops the others nor is reported. A
    // helper shared by two groups is loaded twice.
    for (auto& [name, setting] : mSettings) setting->Load();
}

void SettingManager::SaveAll() {
    // As in LoadAll, failures go unreported; call Save by name to learn the result.
    for (auto& [name, setting] : mSettings) setting->Save();
}

void SettingManager::RemoveAllSettings() {
    // A group whose store can not list its keys raises here and ends the loop, leaving the groups
    // after it uncleared.
    for (auto& [name, setting] : mSettings) setting->RemoveAllSettings();
}

bool SettingManager::Load(std::string_view settingName) {
    ISetting* setting = GetSetting(settingName);
    // False means either that there is no such group or that its load failed.
    return setting && setting->Load();
}

bool SettingManager::Save(std::string_view settingName) {
    ISetting* setting = GetSetting(settingName);
    return setting && setting->Save();
}

bool SettingManager::HasSetting(std::string_view settingName, std::string_view key) const {
    const ISetting* setting = GetSetting(settingName);
    return setting && setting->HasSetting(key);
}

bool SettingManager::RemoveSetting(std::string_view settingName, std::string_view key) {
    ISetting* setting = GetSetting(settingName);
    return setting && setting->RemoveSetting(key);
}

void SettingManager::RemoveAllSettings(std::string_view settingName) {
    if (ISetting* setting = GetSetting(settingName)) setting->RemoveAllSettings();
}

bool SettingManager::GetBool(std::string_view settingName, std::string_view key, bool defaultValue) const {
    const ISetting* setting = GetSetting(settingName);
    // The default serves twice: here when the group is missing, and inside the group when the key
    // is missing or empty.
    return setting ? setting->GetBool(key, defaultValue) : defaultValue;
}

void SettingManager::SetBool(std::string_view settingName, std::string_view key, bool value) {
    if (ISetting* setting = GetSetting(settingName)) setting->SetBool(key, value);
}

int SettingManager::GetInt(std::string_view settingName, std::string_view key, int defaultValue) const {
    const ISetting* setting = GetSetting(settingName);
    return setting ? setting->GetInt(key, defaultValue) : defaultValue;
}

void SettingManager::SetInt(std::string_view settingName, std::string_view key, int value) {
    if (ISetting* setting = GetSetting(settingName)) setting->SetInt(key, value);
}

float SettingManager::GetFloat(std::string_view settingName, std::string_view key, float defaultValue) const {
    const ISetting* setting = GetSetting(settingName);
    return setting ? setting->GetFloat(key, defaultValue) : defaultValue;
}

void SettingManager::SetFloat(std::string_view settingName, std::string_view key, float value) {
    if (ISetting* setting = GetSetting(settingName)) setting->SetFloat(key, value);
}

std::string SettingManager::GetString(std::string_view settingName, std::string_view key,
                                      std::string_view defaultValue) const {
    const ISetting* setting = GetSetting(settingName);
    return setting ? setting->GetString(key, defaultValue) : std::string(defaultValue);
}

void SettingManager::SetString(std::string_view settingName, std::string_view key, std::string_view value) {
    if (ISetting* setting = GetSetting(settingName)) setting->SetString(key, value);
}

std::any SettingManager::GetObject(std::string_view settingName, const Type& type, std::string_view key,
                                   std::any defaultValue) const {
    const ISetting* setting = GetSetting(settingName);
    // Only the branch taken runs, so the default is still intact when there is no group.
    return setting ? setting->GetObject(type, key, std::move(defaultValue)) : defaultValue;
}

void SettingManager::SetObject(std::string_view settingName, std::string_view key, const std::any& obj) {
    if (ISetting* setting = GetSetting(settingName)) setting->SetObject(key, obj);
}

bool SettingManager::GetLocalRuntimeFlag(std::string_view keyName) const {
    const bool* value = LocalRuntimeSetting().Find(std::string(keyName));
    // A flag set to false and one never set read the same.
    return value != nullptr && *value;
}

void SettingManager::SetLocalRuntimeFlag(std::string_view keyName, bool value) {
    LocalRuntimeSetting().Set(std::string(keyName), value);
}

// Built at first use, so flags work before Init has run. Being static, it can also be changed
// through the reference the const getter uses.
Dictionary<std::string, bool>& SettingManager::LocalRuntimeSetting() {
    static Dictionary<std::string, bool> flags;
    return flags;
}

}  // namespace Framework::Setting
