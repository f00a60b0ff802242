/*
 * Builds the matrices for a fitted orthographic shadow camera. FitOrthoToBounds gives the
 * projection and camera position, and ShadowMatrix chains projection and view with the result of
 * ShadowSpaceMatrix; those two must get the same reversedZ.
 */
#include "render/shadow/ShadowMath.h"

#include <algorithm>
#include <limits>

namespace ShadowMath {

using Engine::Matrix4x4;
using Engine::Vector3;

// Halving and adding 0.5 takes -1..1 to 0..1: -1 becomes 0 and 1 becomes 1. Elements not set here
// rely on Matrix4x4 starting as identity.
Matrix4x4 ShadowSpaceMatrix(float depthBias, bool reversedZ) {
    Matrix4x4 m;
    m(0, 0) = 0.5f;
    m(0, 3) = 0.5f;
    m(1, 1) = 0.5f;
    m(1, 3) = 0.5f;
    m(2, 2) = 0.5f;
    m(2, 3) = 0.5f + (reversedZ ? depthBias : -depthBias);
    return m;
}

OrthoFit FitOrthoToBounds(const Engine::Bounds& bounds, const Matrix4x4& worldToLight, float boundScale,
                          float yOffset) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    Vector3 lo{inf, inf, inf};
    Vector3 hi{-inf, -inf, -inf};
    for (const Vector3& corner : bounds.Corners()) {
        const Vector3 p = worldToLight.MultiplyPoint(corner);
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    OrthoFit fit;
    const float top = (hi.y - lo.y) * 0.5f * boundScale;
    const float right = (hi.x - lo.x) * 0.5f * boundScale;
    fit.orthographicSize = top;
    fit.farPlane = (hi.z - lo.z) + 0.1f;
    fit.projection = Matrix4x4::Ortho(-right, right, -top, top, fit.nearPlane, fit.farPlane);
    // The camera sits 0.1 before the box, matching the near plane. For z from 2 to 6 it stands at
    // 1.9, so near 0.1 reaches 2 and far 4.1 reaches 6.
    fit.lightLocalPosition = {(hi.x + lo.x) / 2, lo.y + (hi.y - lo.y) * std::clamp(yOffset, 0.0f, 1.0f), lo.z - 0.1f};
    return fit;
}

Matrix4x4 ShadowMatrix(const Matrix4x4& shadowSpace, Matrix4x4 projection, const Matrix4x4& worldToCamera,
                       bool reversedZ) {
    // The projection is a by-value copy, so flipping its depth row leaves the caller's matrix
    // alone.
    if (reversedZ) {
        for (int c = 0; c < 4; ++c) projection(2, c) = -projection(2, c);
    }
    return shadowSpace * projection * worldToCamera;
}

}  // namespace ShadowMath
