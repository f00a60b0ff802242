/*
 * Converts between std::any values and JSON text through the converter in a type record. ToJson
 * looks the record up by the C++ type inside the any, while FromJson is handed it; both then go
 * through ConverterOf.
 */
#include "platform/engine/services/storage/JsonUtility.h"

#include "framework/base/Exceptions.h"

#include <nlohmann/json.hpp>

namespace Engine {

const Framework::JsonConverter& JsonUtility::ConverterOf(const Framework::Type& type) {
    const Framework::JsonConverter* converter = type.Converter();
    if (converter == nullptr) {
        throw Framework::ArgumentException("Type '" + type.FullName() + "' has no JSON converter.");
    }
    return *converter;
}

const Framework::Type& JsonUtility::TypeOfValue(const std::any& obj) {
    // An empty any reports the type void, so it normally ends in the exception below.
    const Framework::Type* type = Framework::TypeRegistry::Instance().Find(obj.type());
    if (type == nullptr) throw Framework::ArgumentException("The value's type has no type record.");
    return *type;
}

std::string JsonUtility::ToJson(const std::any& obj) { return ConverterOf(TypeOfValue(obj)).ToJson(obj).dump(); }

std::any JsonUtility::FromJson(const Framework::Type& type, std::string_view json) {
    return ConverterOf(type).FromJson(nlohmann::json::parse(json));
}

}  // namespace Engine
