/*
 * Gives clips their JSON form and registers the clip list as the component's one field; what was
 * played is not registered.
 */
#include "platform/ui/Animation.h"

#include "framework/base/Type.h"
#include "platform/engine/scene/Field.h"

namespace Engine::UI {

// Clips as {"name": ..., "length": seconds} in scene descriptions and copies.
void to_json(nlohmann::json& json, const Animation::Clip& clip) {
    json = nlohmann::json{{"name", clip.name}, {"length", clip.length}};
}

void from_json(const nlohmann::json& json, Animation::Clip& clip) {
    // Each contains comes before its index, because operator[] on a const object with a missing
    // key is undefined behaviour.
    if (!json.is_object() || !json.contains("name") || !json["name"].is_string() || !json.contains("length")) {
        throw Framework::FormatException("A clip is an object with a name and a length.");
    }
    clip.name = json["name"].get<std::string>();
    clip.length = detail::ReadValue<float>(json["length"]);
}

void Animation::Register() {
    Framework::RegisterType<Animation, Behaviour>("Engine.UI.Animation").AddField(Field<&Animation::mClips>("clips"));
}

}  // namespace Engine::UI
