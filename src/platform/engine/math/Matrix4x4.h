#pragma once

#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector3.h"

#include <array>

namespace Engine {

// A 4x4 transformation matrix, column-major: element (row r, column c) is
// m[c * 4 + r]. Points are column vectors.
struct Matrix4x4 {
    std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static constexpr Matrix4x4 Identity() { return {}; }
    // Translation, rotation and scale: scale applied first, translation last.
    static Matrix4x4 TRS(const Vector3& translation, const Quaternion& rotation, const Vector3& scale);

    float operator()(int row, int column) const { return m[static_cast<std::size_t>(column * 4 + row)]; }
    float& operator()(int row, int column) { return m[static_cast<std::size_t>(column * 4 + row)]; }

    Matrix4x4 operator*(const Matrix4x4& o) const;
    Vector3 MultiplyPoint(const Vector3& p) const;
    // Ignores the translation.
    Vector3 MultiplyVector(const Vector3& v) const;
    // Projections in the engine's convention: right-handed view space
    // looking down -z, clip depth -1..1.
    static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
    static Matrix4x4 Perspective(float fieldOfViewDegrees, float aspect, float zNear, float zFar);
    static Matrix4x4 Frustum(float left, float right, float bottom, float top, float zNear, float zFar);

    // The full inverse; a singular matrix yields the zero matrix.
    Matrix4x4 Inverse() const;
    // The inverse of an affine matrix (the last row 0, 0, 0, 1); a singular
    // one yields the zero matrix.
    Matrix4x4 InverseAffine() const;

    friend bool operator==(const Matrix4x4&, const Matrix4x4&) = default;
};

}  // namespace Engine
