#pragma once

#include "platform/engine/scene/InstantiateOperation.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector3.h"

#include <memory>

// Copies of scene objects and templates: the whole hierarchy with its active
// flags, local placement, enabled flags and every component's authored
// fields. References that point inside the copied hierarchy lead to the
// copies; those that point outside it stay as they were. The copy goes live
// in its parent's scene (the active scene without a parent) and wakes at
// once when active. Copying a component whose type is not registered with a
// factory raises InvalidOperationException; a template parent raises
// InvalidOperationException.
namespace Engine {

class SceneObject;
class Transform;

// A root copy at the original's world position and rotation.
SceneObject& Instantiate(const SceneObject& original);
// Under `parent`: with the original's local placement, or its world
// placement when `instantiateInWorldSpace`.
SceneObject& Instantiate(const SceneObject& original, Transform* parent, bool instantiateInWorldSpace = false);
// At a world position and rotation, under `parent` when given.
SceneObject& Instantiate(const SceneObject& original, const Vector3& position, const Quaternion& rotation,
                         Transform* parent = nullptr);

// `count` copies under `parent` with the original's local placement, made
// by the frames from the next one on, before the routines resume. Raises
// ArgumentOutOfRangeException for a negative count.
std::shared_ptr<InstantiateOperation> InstantiateAsync(const SceneObject& original, int count = 1,
                                                       Transform* parent = nullptr);

}  // namespace Engine
