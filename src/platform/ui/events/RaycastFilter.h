#pragma once

#include "platform/engine/math/Vector2.h"
#include "platform/engine/object/Camera.h"

namespace Engine::UI {

// Asked by hit testing on the way up from a graphic; false fails the hit.
class ICanvasRaycastFilter {
public:
    virtual ~ICanvasRaycastFilter() = default;
    virtual bool IsRaycastLocationValid(const Vector2& screenPoint, Engine::Camera* eventCamera) = 0;
};

}  // namespace Engine::UI
