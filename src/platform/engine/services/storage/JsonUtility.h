#pragma once

#include "framework/base/Type.h"

#include <any>
#include <string>
#include <string_view>

namespace Engine {

// The engine's JSON utility: values through their type record's JSON
// converter, written compactly.
class JsonUtility {
public:
    // Raises ArgumentException for a value whose type has no converter.
    static std::string ToJson(const std::any& obj);
    // A new value of `type`; the parser's errors pass through.
    static std::any FromJson(const Framework::Type& type, std::string_view json);

    // The converter of a type; ArgumentException when it has none.
    static const Framework::JsonConverter& ConverterOf(const Framework::Type& type);
    static const Framework::Type& TypeOfValue(const std::any& obj);
};

}  // namespace Engine
