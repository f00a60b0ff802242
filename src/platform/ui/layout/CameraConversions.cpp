/*
 * Converts points by way of the camera's local space, where the view is centred on the origin and
 * the orthographic size is half its height. Viewport coordinates run from 0 to 1, so half is taken
 * off before scaling and added back on the return. A screen point reaches a rectangle in three
 * steps: to the viewport, to the world, then into the rectangle's space.
 */
#include "platform/ui/layout/CameraConversions.h"

#include "platform/engine/object/SceneObject.h"
#include "platform/engine/object/Transform.h"
#include "platform/engine/services/display/Screen.h"

namespace Engine::UI {

namespace {

bool Projects(const Engine::Camera* camera) { return camera != nullptr && camera->Orthographic(); }

float Aspect() { return static_cast<float>(Screen::Width()) / static_cast<float>(Screen::Height()); }

}  // namespace

Vector3 ViewportToWorldPoint(const Engine::Camera* camera, const Vector3& viewport) {
    if (!Projects(camera)) {
        return {viewport.x * static_cast<float>(Screen::Width()), viewport.y * static_cast<float>(Screen::Height()),
                viewport.z};
    }
    const float size = camera->OrthographicSize();
    // At size 5 on a 2000 by 1000 screen, viewport (1, 0.5) becomes local (10, 0).
    const Vector3 local{(viewport.x - 0.5f) * 2 * size * Aspect(), (viewport.y - 0.5f) * 2 * size, viewport.z};
    return camera->GetTransform().TransformPoint(local);
}

Vector2 WorldToScreenPoint(const Engine::Camera* camera, const Vector3& world) {
    if (!Projects(camera)) return {world.x, world.y};
    const Vector3 local = camera->GetTransform().InverseTransformPoint(world);
    const float size = camera->OrthographicSize();
    const float vx = local.x / (2 * size * Aspect()) + 0.5f;
    const float vy = local.y / (2 * size) + 0.5f;
    return {vx * static_cast<float>(Screen::Width()), vy * static_cast<float>(Screen::Height())};
}

Vector2 ScreenPointToLocalPointInRectangle(const RectTransform& rect, const Vector2& screen,
                                           const Engine::Camera* camera) {
    // Without a projecting camera the division by the screen's size is undone inside the call, so
    // pixels come out unchanged.
    const Vector3 world = ViewportToWorldPoint(
        camera, {screen.x / static_cast<float>(Screen::Width()), screen.y / static_cast<float>(Screen::Height()), 0});
    // The rectangle faces the camera, so depth plays no part.
    const Vector3 local = rect.GetSceneObject().GetTransform().InverseTransformPoint(world);
    return {local.x, local.y};
}

}  // namespace Engine::UI
