#pragma once

#include "platform/engine/World.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Engine {

// Every scene object and component by instance id: the scene objects it
// owns (their components with them), the objects live now, the hierarchy
// they form, and destruction, deferred to the end of the frame or at once.
class World::ObjectTable {
public:
    ObjectTable(Lifecycle& lifecycle, RoutineRunner& routines) : mLifecycle(lifecycle), mRoutines(routines) {}

    SceneObject& NewObject(std::string name, bool isTemplate, SceneData* scene);
    void AttachComponent(SceneObject& owner, std::unique_ptr<Component> component);
    EngineObject* FindLive(std::int32_t id) const;
    bool IsLive(std::int32_t id) const { return mLive.contains(id); }
    std::size_t LiveCount() const noexcept { return mLive.size(); }

    void SetParent(Transform& child, Transform* parent, bool worldPositionStays);
    void AttachStaged(SceneObject& child, SceneObject& parent);
    // Takes an object out of its parent's children or its scene's roots.
    static void Detach(SceneObject& object);
    // Moves an object and its subtree to `scene`; none for staged copies.
    static void SetScene(SceneObject& object, SceneData* scene);

    void RequestDestroy(EngineObject& object);
    void DestroyNow(SceneObject& object);
    void Discard(SceneObject& root);
    void RunDestroys();
    // Discards every object that is left and forgets pending destructions.
    void Clear();

private:
    void Register(EngineObject& object);
    void Unregister(EngineObject& object);
    void DestroyComponentNow(Component& component);

    Lifecycle& mLifecycle;
    RoutineRunner& mRoutines;
    std::unordered_map<std::int32_t, EngineObject*> mLive;
    std::unordered_map<std::int32_t, std::unique_ptr<SceneObject>> mObjects;
    std::vector<std::int32_t> mPendingDestroy;
};

}  // namespace Engine
