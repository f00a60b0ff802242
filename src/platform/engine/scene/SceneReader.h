#pragma once

#include <string_view>
#include <vector>

namespace Engine {

class SceneAssets;
class SceneObject;

// Reads scene descriptions: JSON of the form
//   {"objects": [{"id": 1, "name": "Entry", "active": true,
//                 "position": [x, y, z], "rotation": [x, y, z, w], "scale": [x, y, z],
//                 "components": [{"id": 2, "type": "Engine.Camera", "enabled": true,
//                                 "fields": {"depth": -1, "target": {"ref": 1}}}],
//                 "children": [...]}]}
// Every key but "objects" and a component's "type" may be left out. Ids are
// whole numbers, unique in the file, and name objects and components for
// references ({"ref": id}, alone or in lists), which are resolved once every
// object exists. Fields of asset types name assets ({"package": name,
// "asset": name}, see Field.h); only a scene's description may, its
// SceneAssets keeping them. Components are created by their registered type names and
// their fields set through the registered field metadata. A malformed
// description raises Framework::FormatException naming the source and the
// place ("objects[0].components[1].fields.depth: expected a number"); nothing
// is left behind.
class SceneReader {
public:
    // A template from a description with exactly one root object.
    static SceneObject& ReadTemplate(std::string_view text, std::string_view source);

    // The root objects of a description, built but not yet live (the scene
    // loader puts them into their scene), or as templates. The assets its
    // asset references load go to `assets`; without it they are refused.
    static std::vector<SceneObject*> ReadObjects(std::string_view text, std::string_view source, bool asTemplates,
                                                 SceneAssets* assets = nullptr);
};

}  // namespace Engine
