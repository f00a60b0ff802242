/*
 * Finds texts by key in a list and converts that list from and to JSON. RegisterTypes installs one
 * converter for a single entry and one for the whole table, and both go through the same entry
 * helpers, so an entry has one JSON form wherever it appears.
 */
#include "launch/text/LanguageConfigs.h"

#include "framework/base/Exceptions.h"
#include "framework/base/Type.h"

#include <nlohmann/json.hpp>

namespace Corvel {
namespace {

// Members the text lacks keep their defaults, as a reader that matches
// members by name does.
std::string TextMember(const nlohmann::json& json, const char* name) {
    const auto it = json.find(name);
    // A missing member and a null one both give an empty string, while another kind, such as a
    // number, makes get throw. An entry that is not an object has no members to find and becomes
    // an empty key with an empty value.
    return it == json.end() || it->is_null() ? std::string() : it->get<std::string>();
}

LanguageConfig ConfigFromJson(const nlohmann::json& json) { return {TextMember(json, "Key"), TextMember(json, "Value")}; }

nlohmann::json ConfigToJson(const LanguageConfig& config) { return {{"Key", config.Key}, {"Value", config.Value}}; }

}  // namespace

bool LanguageConfigs::TryGetString(std::string_view key, std::string& value) const {
    if (Languages) {
        // A linear scan in list order, which is what lets the first of two equal keys win.
        for (const auto& entry : *Languages) {
            if (entry.Key == key) {
                value = entry.Value;
                return true;
            }
        }
    }
    // Written on a miss too, so the caller's earlier value does not survive.
    value = std::string(key);
    return false;
}

std::string LanguageConfigs::GetString(std::string_view key) const {
    std::string value;
    // The result can be ignored because value is filled either way.
    TryGetString(key, value);
    return value;
}

void LanguageConfigs::RegisterTypes() {
    Framework::RegisterType<LanguageConfig>("Corvel.LanguageConfig")
        .SetConverter({[](const std::any& value) { return ConfigToJson(std::any_cast<const LanguageConfig&>(value)); },
                       [](const nlohmann::json& json) { return std::any(ConfigFromJson(json)); }});
    Framework::RegisterType<LanguageConfigs>("Corvel.LanguageConfigs")
        .SetConverter({[](const std::any& value) {
                           const auto& table = std::any_cast<const LanguageConfigs&>(value);
                           nlohmann::json json = nlohmann::json::object();
                           if (table.Languages) {
                               json["Languages"] = nlohmann::json::array();
                               for (const auto& entry : *table.Languages) json["Languages"].push_back(ConfigToJson(entry));
                           } else {
                               // Null keeps an absent list apart from an empty one, and it is read
                               // back as absent.
                               json["Languages"] = nullptr;
                           }
                           return json;
                       },
                       [](const nlohmann::json& json) {
                           LanguageConfigs table;
                           // Checked before find, which on an array or string would report no
                           // member and let it pass as an empty table.
                           if (!json.is_object()) throw Framework::FormatException("An in-loading text table is a JSON object.");
                           const auto it = json.find("Languages");
                           if (it != json.end() && !it->is_null()) {
                               table.Languages.emplace();
                               for (const auto& element : *it) table.Languages->push_back(ConfigFromJson(element));
                           }
                           return std::any(std::move(table));
                       }});
}

}  // namespace Corvel
