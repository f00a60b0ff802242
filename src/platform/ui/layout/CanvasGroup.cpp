/*
 * Sends changes down the hierarchy and answers questions by walking up it. Each setter stores its
 * value before notifying, so a behaviour that reads the group in its callback sees the new state.
 * No combined result is kept: GroupsAllowInteraction walks the parents afresh on each call.
 */
#include "platform/ui/layout/CanvasGroup.h"

#include "platform/engine/object/SceneObject.h"
#include "platform/engine/object/Transform.h"
#include "platform/engine/scene/Field.h"

namespace Engine::UI {

namespace {
// An object's own behaviours hear before its children. Nested groups do not stop the walk, even
// those ignoring their parents, and their own callback is empty, so they do not start a second
// one.
void NotifyBelow(const Transform& transform) {
    for (UIBehaviour* behaviour : transform.GetSceneObject().GetComponents<UIBehaviour>()) {
        behaviour->OnCanvasGroupChanged();
    }
    for (std::size_t i = 0; i < transform.ChildCount(); ++i) NotifyBelow(transform.GetChild(i));
}
}  // namespace

void CanvasGroup::Notify() { NotifyBelow(GetTransform()); }

void CanvasGroup::SetAlpha(float value) {
    mAlpha = value;
    Notify();
}
void CanvasGroup::SetInteractable(bool value) {
    mInteractable = value;
    Notify();
}
void CanvasGroup::SetBlocksRaycasts(bool value) {
    mBlocksRaycasts = value;
    Notify();
}
void CanvasGroup::SetIgnoreParentGroups(bool value) {
    mIgnoreParentGroups = value;
    Notify();
}

bool CanvasGroup::GroupsAllowInteraction(const SceneObject& object) {
    for (const Transform* t = &object.GetTransform(); t != nullptr; t = t->Parent()) {
        bool stop = false;
        for (const CanvasGroup* group : t->GetSceneObject().GetComponents<CanvasGroup>()) {
            if (!group->Enabled()) continue;
            // Tested before the ignore flag: a group that is not interactable refuses even when it
            // ignores its parents.
            if (!group->mInteractable) return false;
            // Only noted for now, because other groups on the same object must still be asked.
            if (group->mIgnoreParentGroups) stop = true;
        }
        if (stop) return true;
    }
    return true;
}

void CanvasGroup::Register() {
    Framework::RegisterType<CanvasGroup, UIBehaviour>("Engine.UI.CanvasGroup")
        .AddField(Field<&CanvasGroup::mAlpha>("alpha"))
        .AddField(Field<&CanvasGroup::mInteractable>("interactable"))
        .AddField(Field<&CanvasGroup::mBlocksRaycasts>("blocksRaycasts"))
        .AddField(Field<&CanvasGroup::mIgnoreParentGroups>("ignoreParentGroups"));
}

}  // namespace Engine::UI
