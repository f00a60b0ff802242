#pragma once

#include "framework/base/Dictionary.h"
#include "framework/base/Object.h"
#include "framework/setting/ISettingHelper.h"

#include <string>
#include <string_view>

namespace EngineFramework {

// Keeps setting groups as the device's preferences (Engine::DevicePreferences),
// each value as a text under its prefixed key.
class DefaultSettingHelper final : public Framework::Object, public Framework::Setting::ISettingHelper {
public:
    // Every preference with its text (empty for one not stored as a text), so
    // that a group can remove its own keys; valid until the next call.
    const Framework::Dictionary<std::string, std::string>* AllSettings() const override;
    bool HasSetting(std::string_view key) const override;
    // The empty text for a key not stored.
    std::string GetSetting(std::string_view key) const override;
    void AddSetting(std::string_view key, std::string_view value) override;
    // Always true.
    bool RemoveSetting(std::string_view key) override;
    // Deletes every preference of the application, those of other groups and
    // the application's own flags included.
    void RemoveAllSettings() override;
    // Nothing to read: the preferences are loaded on first use. True.
    bool Load() override;
    // Writes the preferences to storage; true.
    bool Save() override;

private:
    mutable Framework::Dictionary<std::string, std::string> mAllSettings;
};

}  // namespace EngineFramework
