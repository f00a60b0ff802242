/*
 * Builds the six frustum planes from a camera matrix, stores them as a world singleton, and gives
 * indexed access to them in two layouts. Publish calls FromViewProjection and writes the singleton
 * that the culling system reads. That system then copies plane i of the camera into normal i and
 * distance i of its own layout, so all the switches below must keep the same order.
 */
#include "render/gpuskin/ecs/SkinningAnimationCullingComponents.h"

#include "framework/base/Exceptions.h"

#include <cmath>
#include <utility>

namespace Framework::GPUSkinning::ECS {

namespace {

[[noreturn]] void ThrowPlaneIndex() { throw Framework::IndexOutOfRangeException("plane index must be 0 to 5"); }

}  // namespace

Engine::Vector4& SkinningAnimationCullingMainCamera::operator[](int index) {
    // The lookup lives in the const overload alone; casting const away is allowed because this
    // object is itself non-const.
    return const_cast<Engine::Vector4&>(std::as_const(*this)[index]);
}

const Engine::Vector4& SkinningAnimationCullingMainCamera::operator[](int index) const {
    switch (index) {
        case 0: return Left;
        case 1: return Right;
        case 2: return Down;
        case 3: return Up;
        case 4: return Near;
        case 5: return Far;
    }
    ThrowPlaneIndex();
}

SkinningAnimationCullingMainCamera SkinningAnimationCullingMainCamera::FromViewProjection(const Engine::Matrix4x4& m) {
    // Each plane is the last row plus or minus one of the others: -w <= x, y, z <= w.
    const auto row = [&](int r) { return Engine::Vector4{m(r, 0), m(r, 1), m(r, 2), m(r, 3)}; };
    const Engine::Vector4 w = row(3);
    // Sign +1 gives the lower bound and -1 the upper: -w <= x becomes w + x >= 0, the last row
    // plus row 0.
    const auto plane = [&](int r, float sign) {
        const Engine::Vector4 o = row(r);
        Engine::Vector4 p{w.x + sign * o.x, w.y + sign * o.y, w.z + sign * o.z, w.w + sign * o.w};
        const float length = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
        // The distance is divided along with the normal, so the plane stays in place: (0, 0, 2, 6)
        // becomes (0, 0, 1, 3). A zero normal is left alone to avoid dividing by zero.
        if (length > 0) p = {p.x / length, p.y / length, p.z / length, p.w / length};
        return p;
    };
    // Aggregate order: these must follow the member order Left, Right, Down, Up, Near, Far.
    return {plane(0, 1), plane(0, -1), plane(1, 1), plane(1, -1), plane(2, 1), plane(2, -1)};
}

void SkinningAnimationCullingMainCamera::Publish(Engine::Entities::World& world, const Engine::Matrix4x4& viewProjection) {
    const auto planes = FromViewProjection(viewProjection);
    if (auto* singleton = world.TryGetSingleton<SkinningAnimationCullingMainCamera>()) {
        *singleton = planes;
    } else {
        // Until this singleton exists, the culling system's ShouldRun returns false.
        world.CreateSingleton<SkinningAnimationCullingMainCamera>("SkinningAnimationCullingMainCamera", planes);
    }
}

Engine::Vector3& SkinningAnimationCullingSystemPlanes::GetNormal(int index) {
    return const_cast<Engine::Vector3&>(std::as_const(*this).GetNormal(index));
}

const Engine::Vector3& SkinningAnimationCullingSystemPlanes::GetNormal(int index) const {
    switch (index) {
        case 0: return LeftNormal;
        case 1: return RightNormal;
        case 2: return DownNormal;
        case 3: return UpNormal;
        case 4: return NearNormal;
        case 5: return FarNormal;
    }
    ThrowPlaneIndex();
}

float& SkinningAnimationCullingSystemPlanes::GetDistance(int index) {
    return const_cast<float&>(std::as_const(*this).GetDistance(index));
}

const float& SkinningAnimationCullingSystemPlanes::GetDistance(int index) const {
    switch (index) {
        case 0: return LeftDistance;
        case 1: return RightDistance;
        case 2: return DownDistance;
        case 3: return UpDistance;
        case 4: return NearDistance;
        case 5: return FarDistance;
    }
    ThrowPlaneIndex();
}

}  // namespace Framework::GPUSkinning::ECS
