#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <utility>

namespace EngineFramework {

// One setting group as authored on the setting component: its name and the
// full type name of its storage helper.
class EngineSettingConfig {
public:
    EngineSettingConfig() = default;
    EngineSettingConfig(std::string name, std::string helperTypeName)
        : mName(std::move(name)), mHelperTypeName(std::move(helperTypeName)) {}

    const std::string& Name() const noexcept { return mName; }
    const std::string& HelperTypeName() const noexcept { return mHelperTypeName; }

    bool operator==(const EngineSettingConfig&) const = default;

    // The authored form: {"mName": text, "mHelperTypeName": text}, either
    // left out for an empty text.
    friend void to_json(nlohmann::json& json, const EngineSettingConfig& config);
    friend void from_json(const nlohmann::json& json, EngineSettingConfig& config);

private:
    std::string mName;
    std::string mHelperTypeName;
};

}  // namespace EngineFramework
