/*
 * Declares the module that owns the setting groups and forwards by-name calls to them. A group
 * lives from CreateSetting until Init runs again or the manager is destroyed, and the pointers
 * handed out are borrowed for that time. Init empties the table, so groups have to be created
 * after it. Shutdown leaves them in place.
 */
#pragma once

#include "framework/module/FrameworkModule.h"
#include "framework/base/Dictionary.h"
#include "framework/setting/ISettingManager.h"

#include <memory>
#include <string>

namespace Framework::Setting {

// The using lines keep the interface's GetObject and SetObject templates visible beside the
// overrides of the same names.
class SettingManager final : public FrameworkModule, public ISettingManager {
public:
    using ISettingManager::GetObject;
    using ISettingManager::SetObject;

    int Priority() const override { return 0; }
    void Init() override;
    void InitDone() override {}
    // Saves nothing.
    void Shutdown() override {}

    ISetting* CreateSetting(std::string_view settingName, std::shared_ptr<ISettingHelper> settingHelper) override;
    // Null when no group has that name; the group stays owned by the manager.
    ISetting* GetSetting(std::string_view settingName) const override;
    std::vector<ISetting*> GetAllSettings() const override;
    void LoadAll() override;
    // Since Shutdown does not save, a caller that wants changes saved has to call this or Save
    // first.
    void SaveAll() override;
    void RemoveAllSettings() override;
    bool Load(std::string_view settingName) override;
    bool Save(std::string_view settingName) override;
    bool HasSetting(std::string_view settingName, std::string_view key) const override;
    bool RemoveSetting(std::string_view settingName, std::string_view key) override;
    // Clears one group, while the overload without a name goes through them all.
    void RemoveAllSettings(std::string_view settingName) override;

    bool GetBool(std::string_view settingName, std::string_view key, bool defaultValue) const override;
    void SetBool(std::string_view settingName, std::string_view key, bool value) override;
    int GetInt(std::string_view settingName, std::string_view key, int defaultValue) const override;
    void SetInt(std::string_view settingName, std::string_view key, int value) override;
    float GetFloat(std::string_view settingName, std::string_view key, float defaultValue) const override;
    void SetFloat(std::string_view settingName, std::string_view key, float value) override;
    std::string GetString(std::string_view settingName, std::string_view key,
                          std::string_view defaultValue) const override;
    void SetString(std::string_view settingName, std::string_view key, std::string_view value) override;
    std::any GetObject(std::string_view settingName, const Type& type, std::string_view key,
                       std::any defaultValue) const override;
    void SetObject(std::string_view settingName, std::string_view key, const std::any& obj) override;

    bool GetLocalRuntimeFlag(std::string_view keyName) const override;
    void SetLocalRuntimeFlag(std::string_view keyName, bool value) override;

private:
    // Process-wide: outlives the manager, never stored.
    static Dictionary<std::string, bool>& LocalRuntimeSetting();

    // Holding groups by unique_ptr keeps their addresses fixed, so pointers handed out stay valid
    // when the dictionary grows.
    Dictionary<std::string, std::unique_ptr<ISetting>> mSettings;
};

}  // namespace Framework::Setting
