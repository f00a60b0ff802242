/*
 * Lets callbacks be attached to pointer events through entries, without a handler class for each
 * use. Every receiver override passes its kind and the event to one private dispatch. Since the
 * component implements all the receiver interfaces, while active and enabled it counts as the
 * nearest handler for each of them: presses, drags and scrolls stop at its object and do not reach
 * handlers further up, even when no entry wants them.
 */
#pragma once

#include "framework/base/Delegate.h"
#include "platform/ui/events/EventInterfaces.h"
#include "platform/ui/UIBehaviour.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Engine::UI {

// Drop, UpdateSelected, Select, Deselect, Move and Submit have no receiver in the trigger below,
// so entries of those kinds are not run.
enum class EventTriggerType : std::int32_t {
    PointerEnter = 0,
    PointerExit = 1,
    PointerDown = 2,
    PointerUp = 3,
    PointerClick = 4,
    Drag = 5,
    Drop = 6,
    Scroll = 7,
    UpdateSelected = 8,
    Select = 9,
    Deselect = 10,
    Move = 11,
    InitializePotentialDrag = 12,
    BeginDrag = 13,
    EndDrag = 14,
    Submit = 15,
    Cancel = 16,
};

// A receiver of every pointer event kind that runs the callbacks of its
// entries for the kind that arrived, in entry order. Subclasses take over
// kinds by overriding their receivers.
class PointerEventTrigger : public UIBehaviour,
                            public IPointerEnterHandler,
                            public IPointerExitHandler,
                            public IPointerDownHandler,
                            public IPointerUpHandler,
                            public IPointerClickHandler,
                            public IInitializePotentialDragHandler,
                            public IBeginDragHandler,
                            public IDragHandler,
                            public IEndDragHandler,
                            public IScrollHandler,
                            public ICancelHandler {
public:
    // Several entries may carry the same kind, and all of them run. They get the same event
    // object, so a change made by one callback is seen by the next.
    struct Entry {
        EventTriggerType eventID = EventTriggerType::PointerClick;
        Framework::MulticastDelegate<void(PointerEventData&)> callback;
    };

    // Only the list is read-only: through the pointers a caller can still change an entry's kind
    // or add callbacks.
    const std::vector<std::unique_ptr<Entry>>& Triggers() const noexcept { return mTriggers; }
    Entry& AddEntry(EventTriggerType eventID);

    // A subclass that overrides one of these silences the entries of that kind unless it calls the
    // base version, as Execute is private.
    void OnPointerEnter(PointerEventData& eventData) override { Execute(EventTriggerType::PointerEnter, eventData); }
    void OnPointerExit(PointerEventData& eventData) override { Execute(EventTriggerType::PointerExit, eventData); }
    void OnPointerDown(PointerEventData& eventData) override { Execute(EventTriggerType::PointerDown, eventData); }
    void OnPointerUp(PointerEventData& eventData) override { Execute(EventTriggerType::PointerUp, eventData); }
    void OnPointerClick(PointerEventData& eventData) override { Execute(EventTriggerType::PointerClick, eventData); }
    void OnInitializePotentialDrag(PointerEventData& eventData) override {
        Execute(EventTriggerType::InitializePotentialDrag, eventData);
    }
    void OnBeginDrag(PointerEventData& eventData) override { Execute(EventTriggerType::BeginDrag, eventData); }
    void OnDrag(PointerEventData& eventData) override { Execute(EventTriggerType::Drag, eventData); }
    void OnEndDrag(PointerEventData& eventData) override { Execute(EventTriggerType::EndDrag, eventData); }
    void OnScroll(PointerEventData& eventData) override { Execute(EventTriggerType::Scroll, eventData); }
    void OnCancel(PointerEventData& eventData) override { Execute(EventTriggerType::Cancel, eventData); }

    static void Register();

private:
    void Execute(EventTriggerType id, PointerEventData& eventData);

    // Owns the entries; none is removed, so they live as long as the component.
    std::vector<std::unique_ptr<Entry>> mTriggers;
};

}  // namespace Engine::UI
