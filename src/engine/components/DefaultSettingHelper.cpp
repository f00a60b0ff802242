/*
 * Storage helper that forwards each operation to the device preferences; the one thing it holds
 * itself is the snapshot map filled by AllSettings. Additions and removals change the preferences,
 * and Save then asks for them to be written to storage.
 */
#include "engine/components/DefaultSettingHelper.h"

#include "platform/engine/services/storage/DevicePreferences.h"

namespace EngineFramework {

using Engine::DevicePreferences;

const Framework::Dictionary<std::string, std::string>* DefaultSettingHelper::AllSettings() const {
    // Cleared first so that keys deleted since the last call do not linger in the snapshot.
    mAllSettings.Clear();
    for (const std::string& key : DevicePreferences::Keys()) mAllSettings.Set(key, DevicePreferences::GetString(key));
    return &mAllSettings;
}

bool DefaultSettingHelper::HasSetting(std::string_view key) const { return DevicePreferences::HasKey(key); }

std::string DefaultSettingHelper::GetSetting(std::string_view key) const { return DevicePreferences::GetString(key); }

void DefaultSettingHelper::AddSetting(std::string_view key, std::string_view value) {
    DevicePreferences::SetString(key, value);
}

bool DefaultSettingHelper::RemoveSetting(std::string_view key) {
    DevicePreferences::DeleteKey(key);
    // Also true for a key that was not stored.
    return true;
}

void DefaultSettingHelper::RemoveAllSettings() { DevicePreferences::DeleteAll(); }

bool DefaultSettingHelper::Load() { return true; }

bool DefaultSettingHelper::Save() {
    DevicePreferences::Save();
    return true;
}

}  // namespace EngineFramework
