/*
 * Converts the unsafe band at the top of the screen from pixels to canvas units and lays the
 * element out below it. LateUpdate calls Resize while the dirty flag is set. A missing element
 * rect or canvas scaler leaves the flag set, so the layout is tried again in the next late update.
 */
#include "ui/engine/layout/UISafeAreaAdapter.h"

#include "platform/engine/object/SceneObject.h"
#include "platform/engine/scene/Field.h"
#include "platform/engine/services/display/Screen.h"
#include "platform/ui/layout/RectEdges.h"

#include <algorithm>

namespace EngineFramework {

void UISafeAreaAdapter::Resize() {
    if (!_rect) _rect = GetSceneObject().GetComponent<Engine::UI::RectTransform>();
    Engine::UI::RectTransform* rect = _rect.Get();
    Engine::UI::CanvasScaler* scaler = uiCanvasScaler.Get();
    if (rect == nullptr || scaler == nullptr) return;
    // The root canvas covers the screen, so its pixel size is the screen's.
    const float w = static_cast<float>(Engine::Screen::Width());
    const float h = static_cast<float>(Engine::Screen::Height());
    const Engine::Vector2 reference = scaler->ReferenceResolution();
    // Canvas units per pixel.
    const float factor = reference.y / w > h / w ? reference.y / h : reference.x / w;
    const Engine::Rect safeArea = Engine::Screen::SafeArea();
    // The safe area's y counts from the bottom: a height of 1850 at y = 50 on a screen 2000 high
    // leaves a top band of 100 pixels.
    const float topInset = std::max(0.0f, h - safeArea.height - safeArea.y);
    const float inset = factor * topInset;
    const auto* scalerRect = scaler->GetSceneObject().GetComponent<Engine::UI::RectTransform>();
    const float canvasHeight = scalerRect ? scalerRect->Rect().height : 0;
    rect->SetPivot({0.5f, 1});
    Engine::UI::SetInsetAndSizeFromParentEdge(*rect, Engine::UI::RectEdge::Top, inset, canvasHeight - inset);
    // Cleared last, because a dimension change raised by the calls above sets the flag again.
    _markAsDirty = false;
}

void UISafeAreaAdapter::Register() {
    Framework::RegisterType<UISafeAreaAdapter, Engine::Behaviour>("EngineFramework.UISafeAreaAdapter")
        .AddField(Engine::Field<&UISafeAreaAdapter::uiCanvasScaler>("uiCanvasScaler"));
}

}  // namespace EngineFramework
