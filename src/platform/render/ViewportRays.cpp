/*
 * Turns a viewport position into a world point or a ray. The point is first built in the camera's
 * own axes from the size of the view at the wanted depth, then rotated and moved by the camera's
 * transform; the ray starts from that same calculation at the near plane.
 */
#include "platform/render/ViewportRays.h"

#include "platform/engine/object/Transform.h"
#include "platform/engine/object/SceneObject.h"
#include "platform/render/CameraData.h"

#include <cmath>
#include <numbers>

namespace Engine::Rendering {
namespace {

// The point in the camera's own axes (forward +z) before rotation.
Vector3 LocalPoint(Camera& camera, float vx, float vy, float depth) {
    const Rect rect = CameraData::For(camera, 1).pixelRect;
    // A rectangle without height counts as square, which avoids a division by zero.
    const float aspect = rect.height > 0 ? rect.width / rect.height : 1;
    float halfHeight = camera.OrthographicSize();
    // Dividing by 360 both halves the angle and converts it to radians: 60 degrees at depth 10
    // gives 10 * tan(30 degrees), about 5.77.
    if (!camera.Orthographic()) halfHeight = depth * std::tan(camera.FieldOfView() * std::numbers::pi_v<float> / 360);
    return {(2 * vx - 1) * halfHeight * aspect, (2 * vy - 1) * halfHeight, depth};
}

Vector3 ToWorld(Camera& camera, const Vector3& local) {
    const Transform& transform = camera.GetTransform();
    return transform.Position() + transform.Rotation() * local;
}

}  // namespace

Vector3 ViewportToWorldPoint(Camera& camera, const Vector3& viewport) {
    return ToWorld(camera, LocalPoint(camera, viewport.x, viewport.y, viewport.z));
}

Ray ViewportPointToRay(Camera& camera, const Vector3& viewport) {
    const Vector3 nearPoint = ViewportToWorldPoint(camera, {viewport.x, viewport.y, camera.NearClipPlane()});
    // Orthographic rays all run along the camera's forward axis; perspective rays fan out from its
    // position.
    if (camera.Orthographic()) return Ray(nearPoint, camera.GetTransform().Rotation() * Vector3{0, 0, 1});
    return Ray(nearPoint, nearPoint - camera.GetTransform().Position());
}

}  // namespace Engine::Rendering
