/*
 * Turns a pointer click into the click event while the button is interactable.
 */
#include "platform/ui/controls/Button.h"

#include "platform/engine/scene/Field.h"
#include "platform/ui/layout/CanvasGroup.h"

namespace Engine::UI {

bool Button::IsInteractable() const {
    // The canvas groups are asked last, and only when the button's own state allows clicks.
    return mInteractable && IsActiveAndEnabled() && CanvasGroup::GroupsAllowInteraction(GetSceneObject());
}

void Button::OnPointerClick(PointerEventData&) {
    if (IsInteractable()) mOnClick.Invoke();
}

void Button::Register() {
    Framework::RegisterType<Button, UIBehaviour>("Engine.UI.Button")
        .AddField(Field<&Button::mInteractable>("interactable"));
}

}  // namespace Engine::UI
