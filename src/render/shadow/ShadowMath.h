#pragma once

#include "platform/engine/math/Bounds.h"
#include "platform/engine/math/Matrix4x4.h"
#include "platform/engine/math/Vector3.h"

namespace ShadowMath {

// Clip space to shadow-texture space; the bias moves depth toward the
// light on either depth convention.
Engine::Matrix4x4 ShadowSpaceMatrix(float depthBias, bool reversedZ);

// An orthographic shadow frustum fitted to a box as the light sees it.
struct OrthoFit {
    Engine::Matrix4x4 projection;
    float orthographicSize = 0;
    float nearPlane = 0.1f;
    float farPlane = 0;
    // Where the shadow camera sits, in the light's local space.
    Engine::Vector3 lightLocalPosition;
};

// `worldToLight` takes the box's corners into light space.
OrthoFit FitOrthoToBounds(const Engine::Bounds& bounds, const Engine::Matrix4x4& worldToLight, float boundScale,
                          float yOffset);

// World to shadow texture coordinates and depth.
Engine::Matrix4x4 ShadowMatrix(const Engine::Matrix4x4& shadowSpace, Engine::Matrix4x4 projection,
                               const Engine::Matrix4x4& worldToCamera, bool reversedZ);

}  // namespace ShadowMath
