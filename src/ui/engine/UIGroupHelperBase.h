#pragma once

#include "platform/engine/object/Behaviour.h"
#include "platform/engine/object/EngineObject.h"
#include "platform/ui/layout/Canvas.h"
#include "platform/ui/layout/CanvasGroup.h"
#include "platform/ui/layout/RectTransform.h"
#include "ui/IUIGroupHelper.h"

namespace EngineFramework {

// The engine component of one window group, on the group's scene object.
class UIGroupHelperBase : public Engine::Behaviour, public Framework::UI::IUIGroupHelper {
public:
    using IUIGroupHelper::GetRoot;
    // The component of that type on this object.
    bool GetRoot(const Framework::Type& type, Framework::Object*& root) override;
};

// A group as a stretched canvas of its own with one opacity; the windows
// carry the sorting, so depth changes need nothing here.
class CanvasUIGroupHelper : public UIGroupHelperBase {
public:
    void SetDepth(int /*depth*/) override {}
    void Destroy() override {}
    float GroupAlpha() const override { return _canvasGroupAlpha; }
    // Input reaches the group only while it is (nearly) opaque.
    void SetGroupAlpha(float value) override;

    static void Register();

protected:
    void Awake() override;

private:
    Engine::WeakRef<Engine::UI::RectTransform> mRectTransform;
    Engine::WeakRef<Engine::UI::Canvas> mCachedCanvas;
    Engine::WeakRef<Engine::UI::CanvasGroup> _canvasGroup;
    float _canvasGroupAlpha = 1;
};

}  // namespace EngineFramework
