/*
 * Casts rays from the camera through viewport points, intersects them with horizontal planes and
 * turns the hits into clip distances or a shadow distance. When a ray misses its plane, the fit
 * leaves the current values alone for that frame. The two shadow modifiers write to the pipeline
 * asset itself, so each remembers a value it found there and writes it back when disabled.
 */
#include "render/camera/CameraModifiers.h"

#include "platform/engine/object/SceneObject.h"
#include "platform/engine/object/Transform.h"
#include "platform/render/RenderPipeline.h"
#include "platform/render/ViewportRays.h"

#include <algorithm>
#include <cmath>

using Engine::Plane;
using Engine::Ray;
using Engine::Vector3;
using Engine::Rendering::RenderPipeline;
using Engine::Rendering::ViewportToWorldPoint;

namespace {

// Searches for the component only while the reference is empty, so a camera added later is still
// picked up. The result may be null.
Engine::Camera* CameraOf(Engine::Behaviour& self, Engine::WeakRef<Engine::Camera>& camera) {
    if (!camera.Get()) camera = self.GetComponent<Engine::Camera>();
    return camera.Get();
}

// The ray from the camera's position through a viewport point at depth 1.
Ray RayThrough(Engine::Camera& camera, float x, float y) {
    const Vector3 position = camera.GetTransform().Position();
    return Ray(position, ViewportToWorldPoint(camera, {x, y, 1}) - position);
}

std::optional<Vector3> Hit(const Plane& plane, const Ray& ray) {
    float enter = 0;
    if (!plane.Raycast(ray, enter)) return std::nullopt;
    return ray.GetPoint(enter);
}

}  // namespace

namespace Corvel::Render {

void CameraClipPlaneModifier::ReCreatePlane() {
    _groundPlane = Plane({0, 1, 0}, {0, minY, 0});
    _ceilingPlane = Plane({0, 1, 0}, {0, maxY, 0});
}

void CameraClipPlaneModifier::Update() {
    Engine::Camera* camera = CameraOf(*this, _camera);
    if (!camera) return;
    const Vector3 p = camera->GetTransform().Position();
    const Vector3 forward = Engine::Normalized(ViewportToWorldPoint(*camera, {0.5f, 0.5f, 1}) - p);
    // Viewport y = 1 is the top edge and y = 0 the bottom. For a camera above the ceiling looking
    // down, the top ray reaches farthest on the ground and the bottom ray meets the ceiling
    // nearest.
    const auto groundHit = Hit(_groundPlane, RayThrough(*camera, 0.5f, 1));
    if (!groundHit) return;
    const auto ceilingHit = Hit(_ceilingPlane, RayThrough(*camera, 0.5f, 0));
    if (!ceilingHit) return;
    // Clip distances run along the view direction, not along the ray: with forward (0, 0, 1), a
    // hit at offset (0, -30, 40) is 50 away but gives 40.
    const float far = Vector3::Dot(*groundHit - p, forward);
    const float near = Vector3::Dot(*ceilingHit - p, forward);
    if (!(far > 0 && near > 0)) return;
    if (std::fabs(camera->FarClipPlane() - far) > 0.001f) camera->SetFarClipPlane(far);
    if (std::fabs(camera->NearClipPlane() - near) > 0.001f) camera->SetNearClipPlane(near);
}

void ShadowDistanceModifier::ReCreatePlane() { _groundPlane = Plane({0, 1, 0}, {0, minY, 0}); }

void ShadowDistanceModifier::LateUpdate() {
    Engine::Camera* camera = CameraOf(*this, _camera);
    if (!camera) return;
    const Ray ray = RayThrough(*camera, 0, 1);
    ReCreatePlane();
    const auto hit = Hit(_groundPlane, ray);
    if (!hit) return;
    const auto& asset = RenderPipeline::ActiveAsset();
    if (!asset) return;
    const float current = asset->shadowDistance;
    // Taken before the first write after enabling. OnDisable empties it, so the next enable saves
    // a fresh value.
    if (!_originShadowDistance) _originShadowDistance = current;
    const float distance = std::min(Vector3::Distance(ray.origin, *hit), maxCameraDistance);
    // With the default limits, a hit 600 away is capped to 420; if the asset holds 423, the
    // difference of 3 is within the sensitivity of 5 and nothing is written.
    if (std::fabs(distance - current) > sensitivity) asset->shadowDistance = distance;
}

void ShadowDistanceModifier::OnDisable() {
    if (!_originShadowDistance) return;
    const float origin = *_originShadowDistance;
    _originShadowDistance.reset();
    if (const auto& asset = RenderPipeline::ActiveAsset()) asset->shadowDistance = origin;
}

}  // namespace Corvel::Render

void TimelineShadowDistanceModifier::LateUpdate() {
    if (!_asset) {
        const auto& active = RenderPipeline::ActiveAsset();
        if (!active || active->name != timelineName) return;
        // From here on the asset is held and its name is no longer checked, so the writes and the
        // later restore go to this same asset even if another becomes active.
        _asset = active;
        _oriDistance = active->shadowDistance;
    }
    _asset->shadowDistance = shadowDistance;
}

void TimelineShadowDistanceModifier::OnDisable() {
    if (!_asset) return;
    _asset->shadowDistance = _oriDistance;
    _asset.reset();
}
