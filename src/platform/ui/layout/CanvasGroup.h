#pragma once

#include "platform/ui/events/RaycastFilter.h"
#include "platform/ui/UIBehaviour.h"

namespace Engine::UI {

// Opacity, interaction and raycast blocking for an object and everything
// below it. A change tells the UI behaviours of its object and below.
class CanvasGroup final : public UIBehaviour, public ICanvasRaycastFilter {
public:
    float Alpha() const noexcept { return mAlpha; }
    void SetAlpha(float value);
    bool Interactable() const noexcept { return mInteractable; }
    void SetInteractable(bool value);
    bool BlocksRaycasts() const noexcept { return mBlocksRaycasts; }
    void SetBlocksRaycasts(bool value);
    bool IgnoreParentGroups() const noexcept { return mIgnoreParentGroups; }
    void SetIgnoreParentGroups(bool value);

    bool IsRaycastLocationValid(const Vector2&, Engine::Camera*) override { return mBlocksRaycasts; }

    // Whether the groups on the object and above let it be interacted with:
    // an enabled group that is not interactable says no; groups above one
    // that ignores its parents are not asked.
    static bool GroupsAllowInteraction(const SceneObject& object);

    static void Register();

protected:
    void OnEnable() override { Notify(); }
    void OnDisable() override { Notify(); }
    void OnCanvasGroupChanged() override {}

private:
    void Notify();

    float mAlpha = 1;
    bool mInteractable = true;
    bool mBlocksRaycasts = true;
    bool mIgnoreParentGroups = false;
};

}  // namespace Engine::UI
