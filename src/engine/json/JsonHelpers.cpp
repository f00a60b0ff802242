/*
 * Both helpers end in the engine's JSON utility, and they differ in who parses the text. The
 * default one passes the text on as it is, while the object one parses it into a node first and
 * gives that to the converter of the type.
 */
#include "engine/json/JsonHelpers.h"

#include "framework/base/Exceptions.h"
#include "platform/engine/services/storage/JsonUtility.h"

#include <nlohmann/json.hpp>

namespace EngineFramework {

namespace {
// Turns the pointer form of a type into a reference, so a null type raises ArgumentNullException
// before the text is looked at.
const Framework::Type& Require(const Framework::Type* type) {
    if (type == nullptr) throw Framework::ArgumentNullException("objectType");
    return *type;
}
}  // namespace

std::any DefaultJsonHelper::ToObjectOf(const Framework::Type& objectType, std::string_view json) {
    return Engine::JsonUtility::FromJson(objectType, json);
}

std::any DefaultJsonHelper::ToObject(const Framework::Type* objectType, std::string_view json) {
    return ToObjectOf(Require(objectType), json);
}

std::string DefaultJsonHelper::ToJson(const std::any& obj) { return Engine::JsonUtility::ToJson(obj); }

std::any ObjectJsonHelper::ToObjectOf(const Framework::Type& objectType, std::string_view json) {
    // Malformed text makes parse throw here, before a converter is asked for.
    const auto node = nlohmann::json::parse(json);
    return Engine::JsonUtility::ConverterOf(objectType).FromJson(node);
}

std::any ObjectJsonHelper::ToObject(const Framework::Type* objectType, std::string_view json) {
    return ToObjectOf(Require(objectType), json);
}

std::string ObjectJsonHelper::ToJson(const std::any& obj) {
    const Framework::Type& type = Engine::JsonUtility::TypeOfValue(obj);
    return Engine::JsonUtility::ConverterOf(type).ToJson(obj).dump();
}

}  // namespace EngineFramework
