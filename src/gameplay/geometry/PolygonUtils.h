#pragma once

#include "platform/engine/math/Vector2.h"
#include "platform/engine/math/Vector3.h"

#include <span>

namespace Framework::Engine::Utility {

// Point-in-polygon on the ground plane: the point's (x, y) is compared with
// the vertices' (x, z); heights are ignored. Even-odd rule; points on the
// boundary count as inside. The on-edge tolerance (1e-6) bounds an
// unnormalised cross product, not a distance, so it is tighter for larger
// polygons. The source is compiled without contracted multiply-adds, so
// boundary decisions follow the single-precision steps as written.
class PolygonUtils {
public:
    // False for fewer than 3 vertices. The polygon closes from the last
    // vertex back to the first.
    static bool PointInPolygon(::Engine::Vector2 point, std::span<const ::Engine::Vector3> polygon);

private:
    static bool PointInPolygon(::Engine::Vector2 point, const ::Engine::Vector3* vertices, int count);
    static bool CheckPointOnSegment(::Engine::Vector2 p, const ::Engine::Vector3& a, const ::Engine::Vector3& b);
};

}  // namespace Framework::Engine::Utility
