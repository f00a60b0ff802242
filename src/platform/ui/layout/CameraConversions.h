#pragma once

#include "platform/engine/math/Vector2.h"
#include "platform/engine/math/Vector3.h"
#include "platform/engine/object/Camera.h"
#include "platform/ui/layout/RectTransform.h"

namespace Engine::UI {

// Conversions between the screen, a camera's viewport and world space, as
// the UI uses them. Only orthographic cameras project; without a camera (or
// with a perspective one) screen pixels are world units, as on an overlay
// canvas. The viewport point's z is the distance in front of the camera.
Vector3 ViewportToWorldPoint(const Engine::Camera* camera, const Vector3& viewport);
Vector2 WorldToScreenPoint(const Engine::Camera* camera, const Vector3& world);
// The screen point in the rectangle's own space (its pivot at the origin).
Vector2 ScreenPointToLocalPointInRectangle(const RectTransform& rect, const Vector2& screen,
                                           const Engine::Camera* camera);

}  // namespace Engine::UI
