/*
 * Extracts six inward-facing frustum planes from a matrix and tests boxes against them for
 * visibility.
 */
#include "platform/render/Geometry.h"

#include <cmath>

namespace Engine::Rendering {
namespace {

Plane Normalised(float a, float b, float c, float d) {
    const float length = std::sqrt(a * a + b * b + c * c);
    // A zero normal would divide by zero, so a default plane is returned instead.
    if (length == 0) return {};
    return {{a / length, b / length, c / length}, d / length};
}

}  // namespace

std::array<Plane, 6> GeometryUtility::CalculateFrustumPlanes(const Matrix4x4& m) {
    // Rows of the matrix combined: clip -w <= x, y, z <= w.
    auto plane = [&](int row, float sign) {
        return Normalised(m(3, 0) + sign * m(row, 0), m(3, 1) + sign * m(row, 1), m(3, 2) + sign * m(row, 2),
                          m(3, 3) + sign * m(row, 3));
    };
    // Near comes from -w <= z, so the matrix needs clip depth -1..1, not the GPU's 0..1.
    return {plane(0, 1), plane(0, -1), plane(1, 1), plane(1, -1), plane(2, 1), plane(2, -1)};
}

std::array<Plane, 6> GeometryUtility::CalculateFrustumPlanes(const Camera& camera) {
    return CalculateFrustumPlanes(camera.ProjectionMatrix() * camera.WorldToCameraMatrix());
}

bool GeometryUtility::TestPlanesAABB(const std::array<Plane, 6>& planes, const Bounds& bounds) {
    for (const Plane& p : planes) {
        const float reach = std::fabs(p.normal.x) * bounds.extents.x + std::fabs(p.normal.y) * bounds.extents.y +
                            std::fabs(p.normal.z) * bounds.extents.z;
        // Reach is the box's half-size along the normal: centre distance -3 with reach 2 gives -1,
        // outside. A box beyond a frustum corner can still pass.
        if (p.GetDistanceToPoint(bounds.center) + reach < 0) return false;
    }
    return true;
}

}  // namespace Engine::Rendering
