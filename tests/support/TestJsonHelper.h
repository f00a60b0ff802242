/*
 * Converts between JSON text and type-erased values for tests. Both directions find a type record,
 * take its converter through ConverterOf, and leave only parsing and printing to nlohmann.
 */
#pragma once

#include "framework/base/Exceptions.h"
#include "framework/base/Type.h"
#include "framework/utility/Json.h"

#include <nlohmann/json.hpp>

#include <any>
#include <string>
#include <string_view>

namespace Framework::Testing {

// A JSON helper for tests: nlohmann json through the type registry's JSON
// converters, so every registered value type crosses it.
class TestJsonHelper : public Utility::Json::IJsonHelper {
public:
    std::any ToObjectOf(const Type& objectType, std::string_view json) override {
        // Malformed text makes parse throw nlohmann's own exception, not an ArgumentException.
        return ConverterOf(objectType).FromJson(nlohmann::json::parse(json));
    }
    std::string ToJson(const std::any& obj) override {
        // Looks up the type actually held in the any, so the value must be stored as exactly the
        // registered type.
        const Type* type = TypeRegistry::Instance().Find(obj.type());
        if (type == nullptr) throw ArgumentException("The value's type has no type record.");
        return ConverterOf(*type).ToJson(obj).dump();
    }
    // The pointer is dereferenced unchecked, so it must not be null.
    std::any ToObject(const Type* objectType, std::string_view json) override {
        return ToObjectOf(*objectType, json);
    }

private:
    static const JsonConverter& ConverterOf(const Type& type) {
        const JsonConverter* converter = type.Converter();
        // A type may be registered without a converter; naming it here shows which registration
        // lacks one.
        if (converter == nullptr) throw ArgumentException("Type '" + type.FullName() + "' has no JSON converter.");
        return *converter;
    }
};

}  // namespace Framework::Testing
