#pragma once

#include "platform/engine/math/Vector2.h"

#include <nlohmann/json.hpp>

namespace Engine {

// Vectors of two as [x, y] in scene descriptions.
void to_json(nlohmann::json& json, const Vector2& value);
void from_json(const nlohmann::json& json, Vector2& value);

}  // namespace Engine
