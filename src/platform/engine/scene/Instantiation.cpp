/*
 * Copies scene hierarchies at once, or hands the work to an operation that later frames carry out.
 * The immediate calls share one path: build a staged copy, link it, place it, and only then
 * refresh its activation, so waking components already see their final parent and position. The
 * asynchronous call checks its count and leaves the rest to the World.
 */
#include "platform/engine/scene/Instantiation.h"

#include "platform/engine/object/SceneObject.h"
#include "platform/engine/object/Transform.h"
#include "platform/engine/World.h"

#include "framework/base/Exceptions.h"

namespace Engine {

InstantiateOperation::InstantiateOperation(Key, const SceneObject& original, int count, Transform* parent)
    : mOriginal(&original), mCount(count), mHasParent(parent != nullptr), mParent(parent) {}

std::vector<SceneObject*> InstantiateOperation::Result() const {
    std::vector<SceneObject*> alive;
    // Copies are held weakly, so those destroyed since completion drop out: three copies with one
    // destroyed give two pointers.
    for (const auto& copy : mResult) {
        if (auto* object = copy.Get()) alive.push_back(object);
    }
    return alive;
}

void InstantiateOperation::Cancel() {
    if (IsDone()) return;
    World& world = World::Get();
    // The list is emptied before the copies are discarded, so the operation keeps no pointer to a
    // discarded copy.
    for (SceneObject* staged : std::exchange(mStaged, {})) world.Discard(*staged);
    mCancelled = true;
    Complete();
}

namespace {

SceneObject& Place(const SceneObject& original, Transform* parent, const std::function<void(Transform&)>& place) {
    World& world = World::Get();
    SceneObject& copy = world.CopyHierarchy(original);
    try {
        world.Link(copy, parent);
    } catch (...) {
        // A copy that could not be linked belongs to no scene, so it is discarded before the error
        // goes on.
        world.Discard(copy);
        throw;
    }
    place(copy.GetTransform());
    world.RefreshActivation(copy);
    return copy;
}

}  // namespace

SceneObject& Instantiate(const SceneObject& original) {
    const Vector3 position = original.GetTransform().Position();
    const Quaternion rotation = original.GetTransform().Rotation();
    // Without a parent, local and world space are the same, so the world values read above can be
    // set as local ones.
    return Place(original, nullptr, [&](Transform& t) {
        t.SetLocalPosition(position);
        t.SetLocalRotation(rotation);
    });
}

SceneObject& Instantiate(const SceneObject& original, Transform* parent, bool instantiateInWorldSpace) {
    const Vector3 position = original.GetTransform().Position();
    const Quaternion rotation = original.GetTransform().Rotation();
    return Place(original, parent, [&](Transform& t) {
        if (!instantiateInWorldSpace) return;
        t.SetPosition(position);
        t.SetRotation(rotation);
    });
}

SceneObject& Instantiate(const SceneObject& original, const Vector3& position, const Quaternion& rotation,
                         Transform* parent) {
    return Place(original, parent, [&](Transform& t) {
        t.SetPosition(position);
        t.SetRotation(rotation);
    });
}

std::shared_ptr<InstantiateOperation> InstantiateAsync(const SceneObject& original, int count, Transform* parent) {
    // Zero is let through: the operation then completes with an empty result at its first step.
    if (count < 0) throw Framework::ArgumentOutOfRangeException("count");
    return World::Get().StartInstantiation(original, count, parent);
}

}  // namespace Engine
