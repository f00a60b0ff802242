#pragma once

#include "platform/engine/object/Behaviour.h"
#include "platform/engine/object/EngineObject.h"
#include "platform/ui/layout/CanvasScaler.h"
#include "platform/ui/layout/RectChangeReceiver.h"
#include "platform/ui/layout/RectTransform.h"

namespace EngineFramework {

// Moves its element's top edge below the screen's top unsafe band (the
// notch) and gives it the rest of the canvas height, in the late update
// after it was enabled or its size changed.
class UISafeAreaAdapter final : public Engine::Behaviour, public Engine::UI::IRectChangeReceiver {
public:
    void SetUICanvasScaler(Engine::UI::CanvasScaler* canvasScaler) { uiCanvasScaler = canvasScaler; }
    bool IsDirty() const noexcept { return _markAsDirty; }

    static void Register();

protected:
    void OnEnable() override { _markAsDirty = true; }
    void OnRectTransformDimensionsChange() override { _markAsDirty = true; }
    void LateUpdate() override {
        if (_markAsDirty) Resize();
    }

private:
    void Resize();

    Engine::WeakRef<Engine::UI::CanvasScaler> uiCanvasScaler;
    Engine::WeakRef<Engine::UI::RectTransform> _rect;
    bool _markAsDirty = true;
};

}  // namespace EngineFramework
