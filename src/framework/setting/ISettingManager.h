#pragma once

#include "framework/base/Type.h"
#include "framework/setting/ISetting.h"
#include "framework/setting/ISettingHelper.h"

#include <any>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Framework::Setting {

// Keeps the setting groups by name, plus process-wide boolean flags held in
// memory only. An operation on a group that was never created reads the
// default value, answers false and writes nothing. Main thread only.
class ISettingManager {
public:
    static constexpr std::string_view FullName = "Framework.Setting.ISettingManager";

    virtual ~ISettingManager() = default;

    // The group of that name when there is one (its helper stays), else a
    // new group over `settingHelper`.
    virtual ISetting* CreateSetting(std::string_view settingName, std::shared_ptr<ISettingHelper> settingHelper) = 0;
    virtual ISetting* GetSetting(std::string_view settingName) const = 0;
    virtual std::vector<ISetting*> GetAllSettings() const = 0;
    virtual void LoadAll() = 0;
    virtual void SaveAll() = 0;
    virtual void RemoveAllSettings() = 0;
    virtual bool Load(std::string_view settingName) = 0;
    virtual bool Save(std::string_view settingName) = 0;
    virtual bool HasSetting(std::string_view settingName, std::string_view key) const = 0;
    virtual bool RemoveSetting(std::string_view settingName, std::string_view key) = 0;
    virtual void RemoveAllSettings(std::string_view settingName) = 0;

    virtual bool GetBool(std::string_view settingName, std::string_view key, bool defaultValue) const = 0;
    virtual void SetBool(std::string_view settingName, std::string_view key, bool value) = 0;
    virtual int GetInt(std::string_view settingName, std::string_view key, int defaultValue) const = 0;
    virtual void SetInt(std::string_view settingName, std::string_view key, int value) = 0;
    virtual float GetFloat(std::string_view settingName, std::string_view key, float defaultValue) const = 0;
    virtual void SetFloat(std::string_view settingName, std::string_view key, float value) = 0;
    virtual std::string GetString(std::string_view settingName, std::string_view key,
                                  std::string_view defaultValue) const = 0;
    virtual void SetString(std::string_view settingName, std::string_view key, std::string_view value) = 0;

    template <class T>
    T GetObject(std::string_view settingName, std::string_view key, T defaultValue) const {
        const ISetting* setting = GetSetting(settingName);
        return setting ? setting->GetObject<T>(key, std::move(defaultValue)) : defaultValue;
    }
    virtual std::any GetObject(std::string_view settingName, const Type& type, std::string_view key,
                               std::any defaultValue) const = 0;
    template <class T>
    void SetObject(std::string_view settingName, std::string_view key, const T& obj) {
        SetObject(settingName, key, std::any(obj));
    }
    virtual void SetObject(std::string_view settingName, std::string_view key, const std::any& obj) = 0;

    // False for a flag never set.
    virtual bool GetLocalRuntimeFlag(std::string_view keyName) const = 0;
    virtual void SetLocalRuntimeFlag(std::string_view keyName, bool value) = 0;
};

}  // namespace Framework::Setting
