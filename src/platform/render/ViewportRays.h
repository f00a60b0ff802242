#pragma once

#include "platform/engine/math/Plane.h"
#include "platform/engine/math/Vector3.h"
#include "platform/engine/object/Camera.h"

namespace Engine::Rendering {

// The world point at a viewport position (0..1 across the camera's pixel
// rectangle) and a distance z in front of the camera.
Vector3 ViewportToWorldPoint(Camera& camera, const Vector3& viewport);
// The ray from the near plane through a viewport position.
Ray ViewportPointToRay(Camera& camera, const Vector3& viewport);

}  // namespace Engine::Rendering
