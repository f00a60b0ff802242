#pragma once

#include "platform/engine/math/Bounds.h"
#include "platform/engine/math/Matrix4x4.h"
#include "platform/engine/object/Camera.h"

#include <array>

namespace Engine::Rendering {

// A plane n·p + d = 0; the normal points to the inside.
struct Plane {
    Vector3 normal;
    float distance = 0;

    float GetDistanceToPoint(const Vector3& p) const { return Vector3::Dot(normal, p) + distance; }
};

class GeometryUtility {
public:
    // Left, right, bottom, top, near, far of a world-to-clip matrix,
    // normalised, facing inwards.
    static std::array<Plane, 6> CalculateFrustumPlanes(const Matrix4x4& worldToClip);
    static std::array<Plane, 6> CalculateFrustumPlanes(const Camera& camera);
    // True unless the box lies wholly outside one of the planes.
    static bool TestPlanesAABB(const std::array<Plane, 6>& planes, const Bounds& bounds);
};

}  // namespace Engine::Rendering
