/*
 * Supplies the matrix work for a planar mirror. One function reflects world space, the next
 * carries the mirror plane into camera space, and the last bends a projection so that its near
 * plane lies on that plane. The functions keep no state.
 */
#include "render/reflection/ReflectionMath.h"

#include <cmath>

namespace CV::Rendering::ReflectionMath {

using Engine::Matrix4x4;
using Engine::Vector3;
using Engine::Vector4;

Matrix4x4 CalculateReflectionMatrix(const Vector4& p) {
    Matrix4x4 r;
    // The normal must have unit length. For the plane (0, 1, 0, -3), y = 3, row 1 gives y' = -y +
    // 6, so a point at y = 5 lands at 1.
    r(0, 0) = 1 - 2 * p.x * p.x;
    r(0, 1) = -2 * p.x * p.y;
    r(0, 2) = -2 * p.x * p.z;
    r(0, 3) = -2 * p.w * p.x;
    r(1, 0) = -2 * p.y * p.x;
    r(1, 1) = 1 - 2 * p.y * p.y;
    r(1, 2) = -2 * p.y * p.z;
    r(1, 3) = -2 * p.w * p.y;
    r(2, 0) = -2 * p.z * p.x;
    r(2, 1) = -2 * p.z * p.y;
    r(2, 2) = 1 - 2 * p.z * p.z;
    r(2, 3) = -2 * p.w * p.z;
    r(3, 0) = r(3, 1) = r(3, 2) = 0;
    r(3, 3) = 1;
    return r;
}

Vector4 CameraSpacePlane(const Matrix4x4& worldToCamera, const Vector3& position, const Vector3& normal,
                         float sideSign, float clipPlaneOffset) {
    const Vector3 offsetPosition = position + normal * clipPlaneOffset;
    const Vector3 point = worldToCamera.MultiplyPoint(offsetPosition);
    Vector3 n = worldToCamera.MultiplyVector(normal);
    const float length = n.Magnitude();
    n = length < 1e-5f ? Vector3::Zero() : n / length;
    n = n * sideSign;
    // The distance uses the signed normal, so a sideSign of -1 flips the whole plane, not just its
    // direction.
    return {n.x, n.y, n.z, -Vector3::Dot(point, n)};
}

Matrix4x4 CalculateObliqueMatrix(const Matrix4x4& projection, const Vector4& c) {
    auto sign = [](float v) { return v > 0 ? 1.0f : (v < 0 ? -1.0f : 0.0f); };
    // The clip-space corner opposite the plane, back in camera space.
    const Matrix4x4 inverse = projection.Inverse();
    const float qx = sign(c.x), qy = sign(c.y);
    Vector4 q;
    q.x = inverse(0, 0) * qx + inverse(0, 1) * qy + inverse(0, 2) + inverse(0, 3);
    q.y = inverse(1, 0) * qx + inverse(1, 1) * qy + inverse(1, 2) + inverse(1, 3);
    q.z = inverse(2, 0) * qx + inverse(2, 1) * qy + inverse(2, 2) + inverse(2, 3);
    q.w = inverse(3, 0) * qx + inverse(3, 1) * qy + inverse(3, 2) + inverse(3, 3);
    const float dot = c.x * q.x + c.y * q.y + c.z * q.z + c.w * q.w;
    const float scale = 2.0f / dot;
    Matrix4x4 result = projection;
    // Rows 2 and 3 now add up to the scaled plane, so points on it get z = -w, the near limit. The
    // corner q has w = 1 and gets z = 2 - 1 = 1, the far limit.
    result(2, 0) = c.x * scale - projection(3, 0);
    result(2, 1) = c.y * scale - projection(3, 1);
    result(2, 2) = c.z * scale - projection(3, 2);
    result(2, 3) = c.w * scale - projection(3, 3);
    return result;
}

}  // namespace CV::Rendering::ReflectionMath
