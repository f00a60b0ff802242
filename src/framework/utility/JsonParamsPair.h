#pragma once

#include <string>
#include <utility>

namespace Framework::Utility {

// One analytics parameter as it crosses JSON: an object with the members
// "Key" and "Value". Its type record carries the JSON converter, and so does
// the record of std::vector<JsonParamsPair>, which writes a JSON array.
class JsonParamsPair {
public:
    JsonParamsPair() = default;
    JsonParamsPair(std::string key, std::string value) : Key(std::move(key)), Value(std::move(value)) {}

    void Deconstruct(std::string& key, std::string& value) const {
        key = Key;
        value = Value;
    }

    friend bool operator==(const JsonParamsPair&, const JsonParamsPair&) = default;

    std::string Key;
    std::string Value;

    // Adds the two records with their converters to the type registry.
    static void RegisterTypes();
};

}  // namespace Framework::Utility
