#pragma once

#include "platform/engine/math/Matrix4x4.h"
#include "platform/engine/math/Vector3.h"
#include "platform/engine/asset/Material.h"

namespace CV::Rendering::ReflectionMath {

// The mirror through the plane (nx, ny, nz, d): n·p + d = 0.
Engine::Matrix4x4 CalculateReflectionMatrix(const Engine::Vector4& plane);

// The plane through `position` with `normal`, pushed along the normal by
// `clipPlaneOffset`, in the camera space of `worldToCamera`. A normal that
// shrinks below 1e-5 becomes zero.
Engine::Vector4 CameraSpacePlane(const Engine::Matrix4x4& worldToCamera, const Engine::Vector3& position,
                                 const Engine::Vector3& normal, float sideSign, float clipPlaneOffset);

// `projection` with its near plane replaced by the camera-space plane.
Engine::Matrix4x4 CalculateObliqueMatrix(const Engine::Matrix4x4& projection, const Engine::Vector4& clipPlane);

}  // namespace CV::Rendering::ReflectionMath
