#pragma once

#include "platform/engine/math/Vector3.h"

namespace Engine {

// A rotation as a unit quaternion (x, y, z, w).
struct Quaternion {
    float x = 0;
    float y = 0;
    float z = 0;
    float w = 1;

    static constexpr Quaternion Identity() { return {0, 0, 0, 1}; }
    // A rotation of `degrees` around `axis` (any length but zero).
    static Quaternion AngleAxis(float degrees, const Vector3& axis);
    // Rotations in degrees around z, then x, then y.
    static Quaternion Euler(float xDegrees, float yDegrees, float zDegrees);
    // The rotation that turns +z to `forward` and +y as near to `up` as it
    // can; identity for a zero forward.
    static Quaternion LookRotation(const Vector3& forward, const Vector3& up = {0, 1, 0});
    // The angles Euler takes back, each in 0..360.
    Vector3 EulerAngles() const;
    static Quaternion Inverse(const Quaternion& q) { return {-q.x, -q.y, -q.z, q.w}; }
    static float Dot(const Quaternion& a, const Quaternion& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    // The angle in degrees between two rotations.
    static float Angle(const Quaternion& a, const Quaternion& b);
    Quaternion Normalized() const;

    // Applies `o` first, then this.
    constexpr Quaternion operator*(const Quaternion& o) const {
        return {w * o.x + x * o.w + y * o.z - z * o.y,
                w * o.y + y * o.w + z * o.x - x * o.z,
                w * o.z + z * o.w + x * o.y - y * o.x,
                w * o.w - x * o.x - y * o.y - z * o.z};
    }
    // Rotates a vector.
    constexpr Vector3 operator*(const Vector3& v) const {
        const Vector3 u{x, y, z};
        const Vector3 t = Vector3::Cross(u, v) * 2.0f;
        return v + t * w + Vector3::Cross(u, t);
    }

    friend constexpr bool operator==(const Quaternion&, const Quaternion&) = default;
};

}  // namespace Engine
