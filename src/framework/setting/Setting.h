/*
 * Declares a setting group that keeps no values itself: reads and writes go straight to its
 * helper, under keys made from the group's name. The typed methods only convert between values and
 * text, and they meet in the private Stored and Store, where the empty-key rule is applied.
 */
#pragma once

#include "framework/setting/ISetting.h"
#include "framework/setting/ISettingHelper.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Framework::Setting {

// The using lines bring back the interface's GetObject and SetObject templates, which the
// overrides of the same names would otherwise hide.
class Setting final : public ISetting {
public:
    using ISetting::GetObject;
    using ISetting::SetObject;

    Setting(std::string name, std::shared_ptr<ISettingHelper> settingHelper);

    const std::string& Name() const override { return mName; }
    const Dictionary<std::string, std::string>* AllSettings() const override;
    bool Load() override;
    bool Save() override;
    bool HasSetting(std::string_view key) const override;
    bool RemoveSetting(std::string_view key) override;
    void RemoveAllSettings() override;

    bool GetBool(std::string_view key, bool defaultValue) const override;
    void SetBool(std::string_view key, bool value) override;
    int GetInt(std::string_view key, int defaultValue) const override;
    void SetInt(std::string_view key, int value) override;
    float GetFloat(std::string_view key, float defaultValue) const override;
    void SetFloat(std::string_view key, float value) override;
    std::string GetString(std::string_view key, std::string_view defaultValue) const override;
    void SetString(std::string_view key, std::string_view value) override;
    std::any GetObject(const Type& type, std::string_view key, std::any defaultValue) const override;
    void SetObject(std::string_view key, const std::any& obj) override;

private:
    std::string InnerKey(std::string_view key) const;
    // The stored text, or none for an empty key or a key not stored.
    std::optional<std::string> Stored(std::string_view key) const;
    // Inserts or replaces the text under the prefixed key; an empty key is ignored.
    void Store(std::string_view key, std::string_view text);

    std::string mName;
    // Shared, so several groups can sit on one store. The constructor refuses null.
    std::shared_ptr<ISettingHelper> mSettingHelper;
};

}  // namespace Framework::Setting
