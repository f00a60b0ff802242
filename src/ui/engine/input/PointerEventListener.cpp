/*
 * Forwards pointer events to per-event delegates, gated by one cached flag. OnCanvasGroupChanged
 * recomputes the flag by walking up the hierarchy, and Raise only reads it, so an event costs no
 * walk.
 */
#include "ui/engine/input/PointerEventListener.h"

#include "platform/engine/object/Transform.h"

namespace EngineFramework {

PointerEventListener& PointerEventListener::Get(Engine::SceneObject& object) {
    if (auto* listener = object.GetComponent<PointerEventListener>()) return *listener;
    return object.AddComponent<PointerEventListener>();
}

void PointerEventListener::ClearAllEvents() {
    for (Callback* slot : {&mOnClick, &mOnDown, &mOnUp, &mOnEnter, &mOnExit, &mOnDragBeginEvent, &mOnDragEvent,
                           &mOnDragEndEvent, &mOnCancelEvent}) {
        slot->Clear();
    }
}

void PointerEventListener::Raise(const Callback& slot, Engine::UI::PointerEventData& data) {
    // While interaction is blocked the event is dropped, not queued for later.
    if (!m_GroupsAllowInteraction || slot.Count() == 0) return;
    slot.Invoke(&GetSceneObject(), data);
}

void PointerEventListener::OnCanvasGroupChanged() {
    bool allow = true;
    // Walks from this object to the root and stops at the first group that decides. With no
    // deciding group, interaction stays allowed.
    for (const Engine::Transform* t = &GetTransform(); t != nullptr; t = t->Parent()) {
        m_CanvasGroupCache = t->GetSceneObject().GetComponents<Engine::UI::CanvasGroup>();
        bool decided = false;
        for (const Engine::UI::CanvasGroup* group : m_CanvasGroupCache) {
            if (group->Enabled() && !group->Interactable()) {
                allow = false;
                decided = true;
                break;
            }
            // A group that ignores its parents ends the walk, so a non-interactable group further
            // up cannot block this element.
            if (group->IgnoreParentGroups()) {
                decided = true;
                break;
            }
        }
        if (decided) break;
    }
    m_CanvasGroupCache.clear();
    m_GroupsAllowInteraction = allow;
}

void PointerEventListener::Register() {
    Framework::RegisterType<PointerEventListener, Engine::UI::PointerEventTrigger>(
        "EngineFramework.PointerEventListener");
}

}  // namespace EngineFramework
