#pragma once

#include "framework/base/Delegate.h"
#include "platform/ui/events/EventInterfaces.h"
#include "platform/ui/UIBehaviour.h"

namespace Engine::UI {

// Raises its click event when clicked while interactable (its own flag and
// the canvas groups above), or when code invokes the event.
class Button final : public UIBehaviour, public IPointerClickHandler {
public:
    bool Interactable() const noexcept { return mInteractable; }
    void SetInteractable(bool value) noexcept { mInteractable = value; }
    bool IsInteractable() const;

    Framework::MulticastDelegate<void()>& OnClick() noexcept { return mOnClick; }

    void OnPointerClick(PointerEventData& eventData) override;

    static void Register();

private:
    bool mInteractable = true;
    Framework::MulticastDelegate<void()> mOnClick;
};

}  // namespace Engine::UI
