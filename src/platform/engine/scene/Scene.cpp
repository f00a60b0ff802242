/*
 * Answers questions about a scene by looking its handle up in the World on every call, so a Scene
 * value holds no pointer that could outlive the scene.
 */
#include "platform/engine/scene/Scene.h"

#include "platform/engine/World.h"

namespace Engine {

bool Scene::IsValid() const { return World::Get().FindScene(mHandle) != nullptr; }

bool Scene::IsLoaded() const {
    const SceneData* scene = World::Get().FindScene(mHandle);
    return scene && scene->loaded;
}

std::string Scene::Name() const {
    const SceneData* scene = World::Get().FindScene(mHandle);
    return scene ? scene->name : std::string();
}

std::vector<SceneObject*> Scene::GetRootObjects() const {
    const SceneData* scene = World::Get().FindScene(mHandle);
    // The list is a copy, so callers may change the scene while walking it.
    return scene ? scene->roots : std::vector<SceneObject*>();
}

}  // namespace Engine
