/*
 * Converts key and value pairs, single or in a vector, to and from JSON through converters
 * attached to their type records. RegisterTypes installs both, and the vector converter applies
 * the single-pair functions to its elements.
 */
#include "framework/utility/JsonParamsPair.h"

#include "framework/base/Type.h"

#include <nlohmann/json.hpp>

#include <vector>

namespace Framework::Utility {

namespace {

nlohmann::json PairToJson(const JsonParamsPair& pair) { return {{"Key", pair.Key}, {"Value", pair.Value}}; }

// Members the text lacks keep their defaults, as a reader that matches
// members by name does.
JsonParamsPair PairFromJson(const nlohmann::json& json) {
    JsonParamsPair pair;
    // A missing or null member leaves the string empty, but a member of another type, such as a
    // number, makes get throw.
    if (auto it = json.find("Key"); it != json.end() && !it->is_null()) pair.Key = it->get<std::string>();
    if (auto it = json.find("Value"); it != json.end() && !it->is_null()) pair.Value = it->get<std::string>();
    return pair;
}

}  // namespace

void JsonParamsPair::RegisterTypes() {
    // The writers cast with any_cast, which throws std::bad_any_cast when the value holds another
    // type.
    RegisterType<JsonParamsPair>("Framework.Utility.JsonParamsPair")
        .SetConverter({[](const std::any& value) {
                           return PairToJson(std::any_cast<const JsonParamsPair&>(value));
                       },
                       [](const nlohmann::json& json) { return std::any(PairFromJson(json)); }});
    RegisterType<std::vector<JsonParamsPair>>("Framework.Utility.JsonParamsPair[]")
        .SetConverter({[](const std::any& value) {
                           // Starting from an explicit array makes an empty vector write []
                           // instead of null.
                           nlohmann::json array = nlohmann::json::array();
                           for (const auto& pair : std::any_cast<const std::vector<JsonParamsPair>&>(value))
                               array.push_back(PairToJson(pair));
                           return array;
                       },
                       [](const nlohmann::json& json) {
                           std::vector<JsonParamsPair> pairs;
                           // A JSON null has no elements to visit, so it reads as an empty vector.
                           for (const auto& element : json) pairs.push_back(PairFromJson(element));
                           return std::any(std::move(pairs));
                       }});
}

}  // namespace Framework::Utility
