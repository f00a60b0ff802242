/*
 * Turns injected pointer input into calls on receivers, all sharing one pointer state. Down, up
 * and scroll first run a full move, which raycasts, updates the hover and advances a drag, so that
 * they act on what lies under the new point. A press records the object that took it and the
 * object to drag; later moves and the release read these back, and the release clears them.
 */
#include "platform/ui/events/EventSystem.h"

#include "platform/engine/object/SceneObject.h"
#include "platform/engine/object/Transform.h"
#include "platform/engine/services/Console.h"
#include "platform/ui/layout/Canvas.h"
#include "platform/ui/layout/CanvasScaler.h"
#include "platform/ui/events/PointerRaycaster.h"

#include <algorithm>

namespace Engine::UI {

namespace {
EventSystem*& CurrentSlot() {
    static EventSystem* current = nullptr;
    return current;
}

// Front first: overlay canvases over camera ones, then the camera's depth,
// the sorting order and the draw order.
bool InFront(const RaycastResult& a, const RaycastResult& b) {
    if (a.overlay != b.overlay) return a.overlay;
    // Camera depth decides only between two camera canvases; two overlay hits go straight on to
    // the sorting order.
    if (!a.overlay && a.cameraDepth != b.cameraDepth) return a.cameraDepth > b.cameraDepth;
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
    return a.depth > b.depth;
}

bool IsAncestorOrSelf(const SceneObject* ancestor, const SceneObject* object) {
    for (const Transform* t = object ? &object->GetTransform() : nullptr; t != nullptr; t = t->Parent()) {
        if (&t->GetSceneObject() == ancestor) return true;
    }
    return false;
}

// Climbs from `a`, so the first match is the nearest shared object, which may be `a` or `b`
// itself. Null when either is null or they share no ancestor.
SceneObject* CommonRoot(SceneObject* a, SceneObject* b) {
    for (Transform* t = a ? &a->GetTransform() : nullptr; t != nullptr; t = t->Parent()) {
        if (IsAncestorOrSelf(&t->GetSceneObject(), b)) return &t->GetSceneObject();
    }
    return nullptr;
}
}  // namespace

void ExecuteEvents::Report(const std::exception& exception) { Console::LogException(exception); }

SceneObject* ExecuteEvents::Parent(const SceneObject& object) {
    const Transform* parent = object.GetTransform().Parent();
    return parent ? &parent->GetSceneObject() : nullptr;
}

EventSystem* EventSystem::Current() { return CurrentSlot(); }

void EventSystem::OnEnable() { CurrentSlot() = this; }

// The last system enabled holds the slot. Only the holder empties it, so disabling an older system
// leaves the newer one current.
void EventSystem::OnDisable() {
    if (CurrentSlot() == this) CurrentSlot() = nullptr;
}

std::vector<RaycastResult> EventSystem::RaycastAll(const Vector2& screenPoint) {
    std::vector<RaycastResult> results;
    // A copy, so the loop's iterators stay valid if a raycaster is enabled or disabled meanwhile.
    const std::vector<PointerRaycaster*> raycasters = PointerRaycaster::Active();
    for (PointerRaycaster* raycaster : raycasters) {
        if (auto* canvas = raycaster->GetComponent<Canvas>()) {
            Canvas* root = canvas->RootCanvas();
            // An enabled scaler on the root stands in for the plain refresh; either one runs
            // before the raycast, so the hit test sees its outcome.
            if (auto* scaler = root->GetComponent<CanvasScaler>(); scaler && scaler->Enabled()) scaler->Handle();
            else root->Refresh();
        }
        raycaster->Raycast(screenPoint, results);
    }
    // Stable, so hits that tie on every key keep the order in which the raycasters found them.
    std::stable_sort(results.begin(), results.end(), InFront);
    return results;
}

void EventSystem::MoveTo(const Vector2& screenPoint) {
    // Must come before the position is overwritten. The same point twice gives a zero delta, which
    // ProcessDrag takes as no movement.
    mPointer.delta = screenPoint - mPointer.position;
    mPointer.position = screenPoint;
    const auto hits = RaycastAll(screenPoint);
    mPointer.pointerCurrentRaycast = hits.empty() ? RaycastResult{} : hits.front();
}

// Hover covers the entered object and its ancestors. Going from A to its sibling B exits A and
// enters B, while their parent hears nothing, because both walks stop at the common root.
void EventSystem::HandlePointerExitAndEnter(SceneObject* newEnter) {
    SceneObject* current = mPointer.PointerEnter();
    // Without both ends there is no common root to stop at, so the exits come from the recorded
    // list instead of a walk up the parents.
    if (newEnter == nullptr || current == nullptr) {
        for (const WeakRef<SceneObject>& hovered : std::vector(mPointer.hovered)) {
            ExecuteEvents::Execute<IPointerExitHandler>(hovered.Get(), [&](auto& r) { r.OnPointerExit(mPointer); });
        }
        mPointer.hovered.clear();
        if (newEnter == nullptr) {
            mPointer.pointerEnter = nullptr;
            return;
        }
    }
    if (current == newEnter && newEnter != nullptr) return;
    // With no current object the root is null, and the enters run up to the top of the hierarchy.
    SceneObject* root = CommonRoot(current, newEnter);
    if (current != nullptr) {
        for (Transform* t = &current->GetTransform(); t != nullptr; t = t->Parent()) {
            SceneObject* object = &t->GetSceneObject();
            if (object == root) break;
            ExecuteEvents::Execute<IPointerExitHandler>(object, [&](auto& r) { r.OnPointerExit(mPointer); });
            std::erase(mPointer.hovered, WeakRef<SceneObject>(object));
        }
    }
    mPointer.pointerEnter = newEnter;
    for (Transform* t = &newEnter->GetTransform(); t != nullptr; t = t->Parent()) {
        SceneObject* object = &t->GetSceneObject();
        if (object == root) break;
        ExecuteEvents::Execute<IPointerEnterHandler>(object, [&](auto& r) { r.OnPointerEnter(mPointer); });
        mPointer.hovered.emplace_back(object);
    }
}

void EventSystem::ProcessDrag() {
    SceneObject* drag = mPointer.PointerDrag();
    // Only a moving pointer drags.
    if (drag == nullptr || !mPointer.IsPointerMoving()) return;
    if (!mPointer.dragging) {
        const float moved = (mPointer.pressPosition - mPointer.position).SqrMagnitude();
        // Squares are compared to spare a root: at the default threshold of 10, a move of (6, 8)
        // gives 100, which is not below 100, so the drag begins.
        if (mPointer.useDragThreshold && moved < mPixelDragThreshold * mPixelDragThreshold) return;
        ExecuteEvents::Execute<IBeginDragHandler>(drag, [&](auto& r) { r.OnBeginDrag(mPointer); });
        mPointer.dragging = true;
    }
    // Once dragging, a press elsewhere is let go without a click.
    if (SceneObject* press = mPointer.PointerPress(); press != nullptr && press != drag) {
        ExecuteEvents::Execute<IPointerUpHandler>(press, [&](auto& r) { r.OnPointerUp(mPointer); });
        mPointer.eligibleForClick = false;
        // Cleared so that the release finds no press and does not send it a second up.
        mPointer.pointerPress = nullptr;
        mPointer.rawPointerPress = nullptr;
    }
    ExecuteEvents::Execute<IDragHandler>(drag, [&](auto& r) { r.OnDrag(mPointer); });
}

void EventSystem::PointerMove(const Vector2& screenPoint) {
    MoveTo(screenPoint);
    HandlePointerExitAndEnter(mPointer.pointerCurrentRaycast.GameObject());
    ProcessDrag();
}

void EventSystem::PointerDown(const Vector2& screenPoint) {
    PointerMove(screenPoint);
    SceneObject* hit = mPointer.pointerCurrentRaycast.GameObject();
    mPointer.eligibleForClick = true;
    // The jump to the press point has already been handled as a move; down receivers see no
    // movement.
    mPointer.delta = Vector2::Zero();
    mPointer.dragging = false;
    mPointer.useDragThreshold = true;
    mPointer.pressPosition = mPointer.position;
    mPointer.pointerPressRaycast = mPointer.pointerCurrentRaycast;
    SceneObject* pressed =
        ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(hit, [&](auto& r) { r.OnPointerDown(mPointer); });
    // An object that handles only clicks must be remembered too, since the release compares its
    // click handler with this one.
    if (pressed == nullptr) pressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(hit);
    mPointer.clickCount = pressed != nullptr && pressed == mPointer.PointerPress() ? mPointer.clickCount + 1 : 1;
    mPointer.pointerPress = pressed;
    mPointer.rawPointerPress = hit;
    // Chosen once, by its drag receiver; begin, drag and end all go to this object without a new
    // search upward.
    mPointer.pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(hit);
    ExecuteEvents::Execute<IInitializePotentialDragHandler>(
        mPointer.PointerDrag(), [&](auto& r) { r.OnInitializePotentialDrag(mPointer); });
}

void EventSystem::PointerUp(const Vector2& screenPoint) {
    PointerMove(screenPoint);
    SceneObject* hit = mPointer.pointerCurrentRaycast.GameObject();
    // Read after the move, which may itself have begun a drag and dropped the press.
    SceneObject* press = mPointer.PointerPress();
    ExecuteEvents::Execute<IPointerUpHandler>(press, [&](auto& r) { r.OnPointerUp(mPointer); });
    SceneObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(hit);
    // Handlers are compared, not hits: releasing over another child of the same button still
    // clicks, while releasing over a different handler gives the pressed object only its up.
    if (press != nullptr && press == clickHandler && mPointer.eligibleForClick) {
        ExecuteEvents::Execute<IPointerClickHandler>(press, [&](auto& r) { r.OnPointerClick(mPointer); });
    }
    mPointer.eligibleForClick = false;
    mPointer.pointerPress = nullptr;
    mPointer.rawPointerPress = nullptr;
    // A press that never passed into dragging gets no end, so no end arrives without its begin.
    if (SceneObject* drag = mPointer.PointerDrag(); drag != nullptr && mPointer.dragging) {
        ExecuteEvents::Execute<IEndDragHandler>(drag, [&](auto& r) { r.OnEndDrag(mPointer); });
    }
    mPointer.dragging = false;
    mPointer.pointerDrag = nullptr;
    // The move above already entered the hit, so the two differ only if something changed during
    // the dispatch; the hover is then rebuilt from nothing.
    if (hit != mPointer.PointerEnter()) {
        HandlePointerExitAndEnter(nullptr);
        HandlePointerExitAndEnter(hit);
    }
}

void EventSystem::Scroll(const Vector2& screenPoint, const Vector2& scrollDelta) {
    PointerMove(screenPoint);
    mPointer.scrollDelta = scrollDelta;
    ExecuteEvents::ExecuteHierarchy<IScrollHandler>(mPointer.pointerCurrentRaycast.GameObject(),
                                                    [&](auto& r) { r.OnScroll(mPointer); });
    // Reset so that later events do not carry this scroll amount.
    mPointer.scrollDelta = Vector2::Zero();
}

// Sent to the selected object alone, without climbing to its parents; with none selected, Execute
// returns at once.
void EventSystem::Cancel() {
    ExecuteEvents::Execute<ICancelHandler>(mSelected.Get(), [&](auto& r) { r.OnCancel(mPointer); });
}

void EventSystem::Register() { Framework::RegisterType<EventSystem, UIBehaviour>("Engine.UI.EventSystem"); }

}  // namespace Engine::UI
