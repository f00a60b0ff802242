#pragma once

#include "framework/base/Delegate.h"
#include "platform/engine/object/SceneObject.h"
#include "platform/ui/layout/CanvasGroup.h"
#include "platform/ui/events/PointerEventTrigger.h"

#include <vector>

namespace EngineFramework {

// The nine pointer callbacks of one UI element, raised only while the
// canvas groups on it and above allow interaction. Subscribing and
// unsubscribing are safe from any thread (each slot is copy-on-write);
// raising and clearing belong to the main thread. The element consumes
// these kinds; the trigger base keeps the others.
class PointerEventListener : public Engine::UI::PointerEventTrigger {
public:
    using Callback = Framework::MulticastDelegate<void(Engine::SceneObject* sender, Engine::UI::PointerEventData& data)>;

    // The object's listener, added when it has none.
    static PointerEventListener& Get(Engine::SceneObject& object);

    Callback& OnClick() noexcept { return mOnClick; }
    Callback& OnDown() noexcept { return mOnDown; }
    Callback& OnUp() noexcept { return mOnUp; }
    Callback& OnEnter() noexcept { return mOnEnter; }
    Callback& OnExit() noexcept { return mOnExit; }
    Callback& OnDragBeginEvent() noexcept { return mOnDragBeginEvent; }
    Callback& OnDragEvent() noexcept { return mOnDragEvent; }
    Callback& OnDragEndEvent() noexcept { return mOnDragEndEvent; }
    Callback& OnCancelEvent() noexcept { return mOnCancelEvent; }

    void ClearClick() { mOnClick.Clear(); }
    void ClearDown() { mOnDown.Clear(); }
    void ClearUp() { mOnUp.Clear(); }
    void ClearEnter() { mOnEnter.Clear(); }
    void ClearExit() { mOnExit.Clear(); }
    void ClearDragBegin() { mOnDragBeginEvent.Clear(); }
    void ClearDrag() { mOnDragEvent.Clear(); }
    void ClearDragEnd() { mOnDragEndEvent.Clear(); }
    void ClearCancel() { mOnCancelEvent.Clear(); }
    void ClearAllEvents();

    bool IsInteractable() const noexcept { return m_GroupsAllowInteraction; }

    void OnPointerClick(Engine::UI::PointerEventData& data) override { Raise(mOnClick, data); }
    void OnPointerDown(Engine::UI::PointerEventData& data) override { Raise(mOnDown, data); }
    void OnPointerUp(Engine::UI::PointerEventData& data) override { Raise(mOnUp, data); }
    void OnPointerEnter(Engine::UI::PointerEventData& data) override { Raise(mOnEnter, data); }
    void OnPointerExit(Engine::UI::PointerEventData& data) override { Raise(mOnExit, data); }
    void OnBeginDrag(Engine::UI::PointerEventData& data) override { Raise(mOnDragBeginEvent, data); }
    void OnDrag(Engine::UI::PointerEventData& data) override { Raise(mOnDragEvent, data); }
    void OnEndDrag(Engine::UI::PointerEventData& data) override { Raise(mOnDragEndEvent, data); }
    void OnCancel(Engine::UI::PointerEventData& data) override { Raise(mOnCancelEvent, data); }

    void OnCanvasGroupChanged() override;

    static void Register();

protected:
    void OnDestroy() override { ClearAllEvents(); }

private:
    void Raise(const Callback& slot, Engine::UI::PointerEventData& data);

    Callback mOnClick;
    Callback mOnDown;
    Callback mOnUp;
    Callback mOnEnter;
    Callback mOnExit;
    Callback mOnDragBeginEvent;
    Callback mOnDragEvent;
    Callback mOnDragEndEvent;
    Callback mOnCancelEvent;
    bool m_GroupsAllowInteraction = true;
    std::vector<Engine::UI::CanvasGroup*> m_CanvasGroupCache;
};

}  // namespace EngineFramework
