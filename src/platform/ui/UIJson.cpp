/*
 * Writes and reads a Vector2 as an array of two numbers, refusing other shapes.
 */
#include "platform/ui/UIJson.h"

#include "framework/base/Exceptions.h"

namespace Engine {

void to_json(nlohmann::json& json, const Vector2& value) { json = nlohmann::json::array({value.x, value.y}); }

void from_json(const nlohmann::json& json, Vector2& value) {
    // The size test comes before the indexing, which does not check bounds itself.
    if (!json.is_array() || json.size() != 2 || !json[0].is_number() || !json[1].is_number()) {
        throw Framework::FormatException("A vector of two is written [x, y].");
    }
    value = {json[0].get<float>(), json[1].get<float>()};
}

}  // namespace Engine
