/*
 * Provides the 3D arithmetic that the quaternion, matrix, plane and bounds code builds on. The
 * operators work by component and return new values, with the compound forms defined through them.
 * Magnitude and Distance both rest on Dot, so lengths follow from one formula.
 */
#pragma once

#include <cmath>

namespace Engine {

// A point or direction in 3D space, in single precision as the engine keeps it.
struct Vector3 {
    float x = 0;
    float y = 0;
    float z = 0;

    static constexpr Vector3 Zero() { return {0, 0, 0}; }
    static constexpr Vector3 One() { return {1, 1, 1}; }

    constexpr Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    // Does not check for zero, so callers that normalise test the length first.
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vector3& operator+=(const Vector3& o) { return *this = *this + o; }
    Vector3& operator-=(const Vector3& o) { return *this = *this - o; }

    // Exact comparison: results that differ by rounding are unequal.
    friend constexpr bool operator==(const Vector3&, const Vector3&) = default;

    // Component-wise product.
    static constexpr Vector3 Scale(const Vector3& a, const Vector3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static constexpr float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // Order matters, as swapping the arguments negates the result: x cross y is +z, y cross x is
    // -z.
    static constexpr Vector3 Cross(const Vector3& a, const Vector3& b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    float Magnitude() const { return std::sqrt(Dot(*this, *this)); }
    static float Distance(const Vector3& a, const Vector3& b) { return (a - b).Magnitude(); }
};

inline constexpr Vector3 operator*(float s, const Vector3& v) { return v * s; }

}  // namespace Engine
