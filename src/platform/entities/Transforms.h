#pragma once

#include "platform/engine/math/Matrix4x4.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector3.h"

namespace Engine::Entities {

// An entity's transform relative to its parent: position, rotation and one
// uniform scale.
struct LocalTransform {
    Vector3 Position;
    Quaternion Rotation;
    float Scale = 1;

    Matrix4x4 ToMatrix() const { return Matrix4x4::TRS(Position, Rotation, {Scale, Scale, Scale}); }
};

// The entity's final matrix in world space.
struct LocalToWorld {
    Matrix4x4 Value;
};

// Applied after the local transform; carries what a uniform scale cannot,
// such as a non-uniform scale.
struct PostTransformMatrix {
    Matrix4x4 Value;
};

}  // namespace Engine::Entities
