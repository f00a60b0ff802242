#pragma once

#include "platform/engine/math/Bounds.h"
#include "platform/engine/math/Matrix4x4.h"
#include "platform/engine/math/Vector3.h"
#include "platform/engine/math/Vector4.h"
#include "platform/entities/World.h"

#include <array>

namespace Framework::GPUSkinning::ECS {

// The main camera's frustum planes as (normal x, y, z, distance), normals
// pointing inwards: a point x is inside a plane when dot(n, x) + d >= 0.
struct SkinningAnimationCullingMainCamera {
    Engine::Vector4 Left;
    Engine::Vector4 Right;
    Engine::Vector4 Down;
    Engine::Vector4 Up;
    Engine::Vector4 Near;
    Engine::Vector4 Far;

    // Left, Right, Down, Up, Near, Far by position.
    Engine::Vector4& operator[](int index);
    const Engine::Vector4& operator[](int index) const;

    // The six planes of a view-projection matrix (clip depth -1..1),
    // normalised.
    static SkinningAnimationCullingMainCamera FromViewProjection(const Engine::Matrix4x4& viewProjection);
    // Creates the singleton or rewrites it; game code calls this once a
    // frame before the culling system runs.
    static void Publish(Engine::Entities::World& world, const Engine::Matrix4x4& viewProjection);
};

// The planes split for the culling job: normals, then distances.
struct SkinningAnimationCullingSystemPlanes {
    Engine::Vector3 LeftNormal, RightNormal, DownNormal, UpNormal, NearNormal, FarNormal;
    float LeftDistance = 0, RightDistance = 0, DownDistance = 0, UpDistance = 0, NearDistance = 0, FarDistance = 0;

    Engine::Vector3& GetNormal(int index);
    const Engine::Vector3& GetNormal(int index) const;
    float& GetDistance(int index);
    const float& GetDistance(int index) const;
};

// Local-space box of a renderer entity, as centre and extents.
struct SkinningAnimationRenderBounds {
    Engine::Bounds Value;
};

// World-space box, written by the culling system.
struct SkinningAnimationWorldBounds {
    Engine::Bounds Value;
};

struct SkinningAnimationCullingVisible {
    bool Visible = true;
    bool IsVisible() const { return Visible; }
};

// Active flags of the animated entity, written by game code.
struct SkinningAnimationActive {
    bool ActiveSelf = true;
    bool ActiveInHierarchy = true;
    bool IsActive() const { return ActiveSelf; }
};

}  // namespace Framework::GPUSkinning::ECS
