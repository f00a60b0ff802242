#pragma once

#include "platform/engine/World.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Engine {

// Copies of hierarchies, made at once or by operations that the frames
// carry out one copy per frame.
class World::Instantiator {
public:
    Instantiator(ObjectTable& objects, Lifecycle& lifecycle, SceneList& scenes)
        : mObjects(objects), mLifecycle(lifecycle), mScenes(scenes) {}

    // A staged copy: not live, in no scene. References inside the copied
    // hierarchy lead to the copies, those outside it stay as they were.
    SceneObject& CopyHierarchy(const SceneObject& original);
    // Puts a staged copy under `parent`, or into the active scene.
    void Link(SceneObject& staged, Transform* parent);
    std::shared_ptr<InstantiateOperation> Start(const SceneObject& original, int count, Transform* parent);
    void Step();

    // Lets the operations forget their copies, which the object table frees.
    void DropStaged();
    void Clear();

private:
    using Copies = std::unordered_map<std::int32_t, EngineObject*>;
    using ComponentPairs = std::vector<std::pair<const Component*, Component*>>;
    SceneObject& CopyObject(const SceneObject& original, SceneObject* stagedParent, Copies& copies,
                            ComponentPairs& components);

    ObjectTable& mObjects;
    Lifecycle& mLifecycle;
    SceneList& mScenes;
    std::vector<std::shared_ptr<InstantiateOperation>> mOperations;
};

}  // namespace Engine
