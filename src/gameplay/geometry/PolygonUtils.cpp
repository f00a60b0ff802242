/*
 * Casts a ray from the point towards +x and flips a flag at each edge crossed, with a separate
 * on-segment test that settles boundary points first.
 */
#include "gameplay/geometry/PolygonUtils.h"

#include <algorithm>
#include <cmath>

namespace Framework::Engine::Utility {

bool PolygonUtils::PointInPolygon(::Engine::Vector2 point, std::span<const ::Engine::Vector3> polygon) {
    if (polygon.size() < 3) return false;
    return PointInPolygon(point, polygon.data(), static_cast<int>(polygon.size()));
}

bool PolygonUtils::PointInPolygon(::Engine::Vector2 p, const ::Engine::Vector3* vertices, int count) {
    bool inside = false;
    const ::Engine::Vector3* vj = &vertices[count - 1];
    for (int i = 0; i < count; ++i) {
        // A vertex level with the point counts as below it, so a ray through a shared vertex is
        // not counted twice.
        const ::Engine::Vector3& vi = vertices[i];
        // The division runs only once the edge straddles the point's row.
        if ((vi.z > p.y) != (vj->z > p.y) && p.x < vi.x + (p.y - vi.z) * (vj->x - vi.x) / (vj->z - vi.z)) {
            inside = !inside;
        }
        if (CheckPointOnSegment(p, *vj, vi)) return true;
        vj = &vi;
    }
    return inside;
}

bool PolygonUtils::CheckPointOnSegment(::Engine::Vector2 p, const ::Engine::Vector3& a, const ::Engine::Vector3& b) {
    // The cross product is zero along the whole infinite line; the box limits it to the segment.
    if (p.x > std::max(a.x, b.x) || p.x < std::min(a.x, b.x)) return false;
    if (p.y > std::max(a.z, b.z) || p.y < std::min(a.z, b.z)) return false;
    return std::fabs((p.x - a.x) * (b.z - a.z) - (b.x - a.x) * (p.y - a.z)) < 1e-6f;
}

}  // namespace Framework::Engine::Utility
