/*
 * Provides 2D arithmetic on plain float pairs. The binary operators return new values, and the
 * compound ones are built on them, so a change to addition or subtraction reaches both forms.
 * Lengths go through the squared magnitude.
 */
#pragma once

#include <cmath>

namespace Engine {

// A point or direction in 2D: screen points, UI anchors and sizes.
struct Vector2 {
    float x = 0;
    float y = 0;

    static constexpr Vector2 Zero() { return {0, 0}; }
    static constexpr Vector2 One() { return {1, 1}; }

    constexpr Vector2 operator+(const Vector2& o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(const Vector2& o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    // Does not check for zero; the caller must.
    constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
    Vector2& operator+=(const Vector2& o) { return *this = *this + o; }
    Vector2& operator-=(const Vector2& o) { return *this = *this - o; }

    // Compares components exactly, without a tolerance.
    friend constexpr bool operator==(const Vector2&, const Vector2&) = default;

    // Component-wise product.
    static constexpr Vector2 Scale(const Vector2& a, const Vector2& b) { return {a.x * b.x, a.y * b.y}; }
    // Enough for comparing lengths, without the square root.
    constexpr float SqrMagnitude() const { return x * x + y * y; }
    float Magnitude() const { return std::sqrt(SqrMagnitude()); }
};

inline constexpr Vector2 operator*(float s, const Vector2& v) { return v * s; }

}  // namespace Engine
