#pragma once

#include "platform/engine/math/Vector2.h"
#include "platform/engine/object/EngineObject.h"
#include "platform/engine/object/SceneObject.h"

#include <vector>

namespace Engine::UI {

class Graphic;

// What a raycast found under a screen point.
struct RaycastResult {
    WeakRef<SceneObject> gameObject;
    WeakRef<Graphic> graphic;
    bool overlay = true;
    float cameraDepth = 0;
    int sortingOrder = 0;
    // Draw order within its root canvas: later is on top.
    int depth = 0;

    SceneObject* GameObject() const { return gameObject.Get(); }
};

// The one pointer's state, handed to every receiver.
class PointerEventData {
public:
    Vector2 position;
    Vector2 delta;
    Vector2 pressPosition;
    Vector2 scrollDelta;
    bool eligibleForClick = false;
    bool dragging = false;
    bool useDragThreshold = true;
    int clickCount = 0;
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    WeakRef<SceneObject> pointerEnter;
    WeakRef<SceneObject> pointerPress;
    WeakRef<SceneObject> rawPointerPress;
    WeakRef<SceneObject> pointerDrag;
    std::vector<WeakRef<SceneObject>> hovered;

    SceneObject* PointerEnter() const { return pointerEnter.Get(); }
    SceneObject* PointerPress() const { return pointerPress.Get(); }
    SceneObject* RawPointerPress() const { return rawPointerPress.Get(); }
    SceneObject* PointerDrag() const { return pointerDrag.Get(); }
    bool IsPointerMoving() const { return delta.SqrMagnitude() > 0; }
};

}  // namespace Engine::UI
