/*
 * JSON conversion of a setting record, found by nlohmann::json through argument-dependent lookup.
 * Reading goes through TextOf, so both fields follow the same rule for absent and mistyped values.
 */
#include "engine/components/EngineSettingConfig.h"

#include "framework/base/Exceptions.h"

namespace EngineFramework {

namespace {

std::string TextOf(const nlohmann::json& json, const char* key) {
    const auto it = json.find(key);
    // An absent key reads as the empty text, while one present with null or a number throws.
    if (it == json.end()) return {};
    if (!it->is_string()) throw Framework::FormatException(std::string("expected a text for ") + key);
    return it->get<std::string>();
}

}  // namespace

void to_json(nlohmann::json& json, const EngineSettingConfig& config) {
    json = {{"mName", config.mName}, {"mHelperTypeName", config.mHelperTypeName}};
}

void from_json(const nlohmann::json& json, EngineSettingConfig& config) {
    if (!json.is_object()) {
        throw Framework::FormatException("expected a setting record {\"mName\", \"mHelperTypeName\"}");
    }
    // Both fields are assigned, so an absent key clears the earlier value.
    config.mName = TextOf(json, "mName");
    config.mHelperTypeName = TextOf(json, "mHelperTypeName");
}

}  // namespace EngineFramework
