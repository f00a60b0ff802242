/*
 * Stores the entries and invokes those whose kind matches; a kind without an entry does nothing.
 */
#include "platform/ui/events/PointerEventTrigger.h"

namespace Engine::UI {

PointerEventTrigger::Entry& PointerEventTrigger::AddEntry(EventTriggerType eventID) {
    // Each entry has its own allocation, so the returned reference stays valid as the list grows.
    mTriggers.push_back(std::make_unique<Entry>());
    mTriggers.back()->eventID = eventID;
    return *mTriggers.back();
}

void PointerEventTrigger::Execute(EventTriggerType id, PointerEventData& eventData) {
    for (const auto& entry : mTriggers) {
        if (entry->eventID == id) entry->callback.Invoke(eventData);
    }
}

void PointerEventTrigger::Register() {
    Framework::RegisterType<PointerEventTrigger, UIBehaviour>("Engine.UI.PointerEventTrigger");
}

}  // namespace Engine::UI
