#pragma once

#include "platform/engine/math/Vector2.h"
#include "platform/ui/events/EventInterfaces.h"
#include "platform/ui/events/PointerEventData.h"
#include "platform/ui/UIBehaviour.h"

#include <vector>

namespace Engine::UI {

// One pointer's input, injected and processed at once in the order an
// engine's event system uses: hover (exit, enter), press (down, potential
// drag), drag (begin past the threshold, then drag), release (up, click,
// end drag, hover), scroll, and cancel to the selected object. A receiver
// that throws is reported on the console and dispatch goes on.
class EventSystem final : public UIBehaviour {
public:
    // The enabled event system, or none.
    static EventSystem* Current();

    float PixelDragThreshold() const noexcept { return mPixelDragThreshold; }
    void SetPixelDragThreshold(float value) noexcept { mPixelDragThreshold = value; }

    void PointerDown(const Vector2& screenPoint);
    void PointerMove(const Vector2& screenPoint);
    void PointerUp(const Vector2& screenPoint);
    void Scroll(const Vector2& screenPoint, const Vector2& scrollDelta);
    void Cancel();
    SceneObject* CurrentSelectedGameObject() const { return mSelected.Get(); }
    void SetSelectedGameObject(SceneObject* object) { mSelected = object; }

    const PointerEventData& Pointer() const noexcept { return mPointer; }
    // Every hit under the point, front first.
    std::vector<RaycastResult> RaycastAll(const Vector2& screenPoint);

    static void Register();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void MoveTo(const Vector2& screenPoint);
    void HandlePointerExitAndEnter(SceneObject* newEnter);
    void ProcessDrag();

    PointerEventData mPointer;
    WeakRef<SceneObject> mSelected;
    float mPixelDragThreshold = 10;
};

// Sends to receivers of one kind.
class ExecuteEvents {
public:
    // Calls `send` on every active and enabled component of the object that
    // implements T; false when there is none.
    template <class T, class F>
    static bool Execute(SceneObject* object, F&& send);
    // The nearest object from this one upward that has such a receiver.
    template <class T>
    static SceneObject* GetEventHandler(SceneObject* object);
    template <class T>
    static bool CanHandle(const SceneObject& object);

    // Sends to the nearest receiver upward; the object that took it, or none.
    template <class T, class F>
    static SceneObject* ExecuteHierarchy(SceneObject* object, F&& send) {
        SceneObject* handler = GetEventHandler<T>(object);
        if (handler != nullptr) Execute<T>(handler, send);
        return handler;
    }

private:
    static void Report(const std::exception& exception);
    static SceneObject* Parent(const SceneObject& object);
};

template <class T>
bool ExecuteEvents::CanHandle(const SceneObject& object) {
    for (Behaviour* behaviour : object.GetComponents<Behaviour>()) {
        if (dynamic_cast<T*>(behaviour) != nullptr && behaviour->IsActiveAndEnabled()) return true;
    }
    return false;
}

template <class T>
SceneObject* ExecuteEvents::GetEventHandler(SceneObject* object) {
    for (SceneObject* at = object; at != nullptr; at = Parent(*at)) {
        if (CanHandle<T>(*at)) return at;
    }
    return nullptr;
}

template <class T, class F>
bool ExecuteEvents::Execute(SceneObject* object, F&& send) {
    if (object == nullptr) return false;
    bool any = false;
    for (Behaviour* behaviour : object->GetComponents<Behaviour>()) {
        auto* receiver = dynamic_cast<T*>(behaviour);
        if (receiver == nullptr || !behaviour->IsActiveAndEnabled()) continue;
        any = true;
        try {
            send(*receiver);
        } catch (const std::exception& exception) {
            Report(exception);
        }
    }
    return any;
}

}  // namespace Engine::UI
