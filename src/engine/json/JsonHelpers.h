#pragma once

#include "framework/base/Object.h"
#include "framework/utility/Json.h"

#include <any>
#include <string>
#include <string_view>

namespace EngineFramework {

// The default JSON helper, over the engine's JSON utility.
class DefaultJsonHelper final : public Framework::Object, public Framework::Utility::Json::IJsonHelper {
public:
    using IJsonHelper::ToObject;
    std::any ToObjectOf(const Framework::Type& objectType, std::string_view json) override;
    std::any ToObject(const Framework::Type* objectType, std::string_view json) override;
    std::string ToJson(const std::any& obj) override;
};

// The JSON helper over the general object mapper, in its default settings.
class ObjectJsonHelper final : public Framework::Object, public Framework::Utility::Json::IJsonHelper {
public:
    using IJsonHelper::ToObject;
    std::any ToObjectOf(const Framework::Type& objectType, std::string_view json) override;
    std::any ToObject(const Framework::Type* objectType, std::string_view json) override;
    std::string ToJson(const std::any& obj) override;
};

}  // namespace EngineFramework
