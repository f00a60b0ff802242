/*
 * Sets up the scene object behind a window group and controls its opacity and input. Awake builds
 * the canvas, opacity group and raycaster, and SetGroupAlpha later works through the weak
 * reference kept there.
 */
#include "ui/engine/UIGroupHelperBase.h"

#include "framework/base/Type.h"
#include "platform/engine/object/SceneObject.h"
#include "platform/engine/object/Transform.h"
#include "platform/ui/events/PointerRaycaster.h"

namespace EngineFramework {

using namespace Engine::UI;

bool UIGroupHelperBase::GetRoot(const Framework::Type& type, Framework::Object*& root) {
    root = GetSceneObject().GetComponent(type);
    return root != nullptr;
}

void CanvasUIGroupHelper::Awake() {
    Engine::SceneObject& object = GetSceneObject();
    RectTransform* rect = object.GetComponent<RectTransform>();
    // An existing RectTransform is reused; the other components are added here.
    if (rect == nullptr) rect = &object.AddComponent<RectTransform>();
    mRectTransform = rect;
    mCachedCanvas = &object.AddComponent<Canvas>();
    CanvasGroup& group = object.AddComponent<CanvasGroup>();
    // Applies the stored opacity, so a value given to SetGroupAlpha before waking is not lost.
    group.SetAlpha(_canvasGroupAlpha);
    _canvasGroup = &group;
    object.AddComponent<PointerRaycaster>();
    // Anchors on opposite corners plus a zero size delta, set below, make the group exactly as
    // large as its parent.
    rect->SetAnchorMin({0, 0});
    rect->SetAnchorMax({1, 1});
    GetTransform().SetLocalPosition({0, 0, 0});
    GetTransform().SetLocalScale({1, 1, 1});
    rect->SetSizeDelta({0, 0});
}

void CanvasUIGroupHelper::SetGroupAlpha(float value) {
    _canvasGroupAlpha = value;
    if (CanvasGroup* group = _canvasGroup.Get()) {
        group->SetAlpha(value);
        // The comparison is strict: 0.995 takes input, 0.99 does not.
        group->SetInteractable(value > 0.99f);
    }
}

void CanvasUIGroupHelper::Register() {
    Framework::RegisterType<UIGroupHelperBase, Engine::Behaviour, Framework::UI::IUIGroupHelper>(
        "EngineFramework.UIGroupHelperBase");
    Framework::RegisterType<CanvasUIGroupHelper, UIGroupHelperBase>("EngineFramework.CanvasUIGroupHelper");
}

}  // namespace EngineFramework
