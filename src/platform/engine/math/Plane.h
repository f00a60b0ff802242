#pragma once

#include "platform/engine/math/Vector3.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Engine {

// Equal within a millionth of the larger magnitude, or within eight of the
// smallest positive (denormal) float near zero.
inline bool Approximately(float a, float b) {
    const float tolerance =
        std::max(0.000001f * std::max(std::fabs(a), std::fabs(b)), 8 * std::numeric_limits<float>::denorm_min());
    return std::fabs(a - b) < tolerance;
}

// The unit vector along `v`, or zero when `v` is shorter than 0.00001.
inline Vector3 Normalized(const Vector3& v) {
    const float length = v.Magnitude();
    return length > 0.00001f ? v / length : Vector3::Zero();
}

struct Ray {
    Vector3 origin;
    // Unit length, or zero.
    Vector3 direction;

    Ray() = default;
    Ray(const Vector3& from, const Vector3& towards) : origin(from), direction(Engine::Normalized(towards)) {}
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

// The points p with dot(normal, p) + distance == 0.
struct Plane {
    Vector3 normal;
    float distance = 0;

    Plane() = default;
    Plane(const Vector3& inNormal, const Vector3& inPoint)
        : normal(Engine::Normalized(inNormal)), distance(-Vector3::Dot(normal, inPoint)) {}

    float GetDistanceToPoint(const Vector3& point) const { return Vector3::Dot(normal, point) + distance; }

    // The distance along the ray to the plane; false, with `enter` zero, when
    // the ray runs parallel to it, and false with the (negative) distance
    // when the plane lies behind the ray.
    bool Raycast(const Ray& ray, float& enter) const {
        const float along = Vector3::Dot(ray.direction, normal);
        const float toPlane = -Vector3::Dot(ray.origin, normal) - distance;
        if (Approximately(along, 0.0f)) {
            enter = 0;
            return false;
        }
        enter = toPlane / along;
        return enter > 0;
    }
};

}  // namespace Engine
