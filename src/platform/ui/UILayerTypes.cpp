/*
 * Registers the UI components with the type system in one fixed list. The engine's types come
 * first, then UIBehaviour, then the components, so that a base such as UIBehaviour is there before
 * Button or PointerRaycaster names it. Nothing here finds components by itself: a new one needs
 * its own line, placed after its base.
 */
#include "platform/ui/UILayerTypes.h"

#include "platform/engine/EngineTypes.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Tween.h"
#include "platform/ui/graphics/BlurShader.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/layout/Canvas.h"
#include "platform/ui/layout/CanvasGroup.h"
#include "platform/ui/layout/CanvasScaler.h"
#include "platform/ui/events/EventSystem.h"
#include "platform/ui/layout/LayoutGroup.h"
#include "platform/ui/graphics/Graphic.h"
#include "platform/ui/graphics/MaskableGraphic.h"
#include "platform/ui/graphics/MeshEffect.h"
#include "platform/ui/events/PointerEventTrigger.h"
#include "platform/ui/events/PointerRaycaster.h"
#include "platform/ui/controls/ScrollView.h"
#include "platform/ui/graphics/SkeletonGraphic.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/layout/RectTransform.h"

#include <mutex>

namespace Engine::UI {

void RegisterUILayerTypes() {
    static std::once_flag once;
    // Callers on other threads wait here until the list is done. If a registration throws, the
    // flag stays unset and the next call starts again from the top.
    std::call_once(once, [] {
        RegisterEngineTypes();
        // Registered here directly, as UIBehaviour has no Register of its own.
        Framework::RegisterType<UIBehaviour, Behaviour>("Engine.UI.UIBehaviour");
        BlurShader::Register();
        RectTransform::Register();
        Canvas::Register();
        CanvasScaler::Register();
        CanvasGroup::Register();
        Graphic::Register();
        MaskableGraphic::Register();
        Image::Register();
        RawImage::Register();
        Label::Register();
        SkeletonGraphic::Register();
        Button::Register();
        Animation::Register();
        TweenRunner::Register();
        PointerRaycaster::Register();
        EventSystem::Register();
        PointerEventTrigger::Register();
        ScrollView::Register();
        LoopScrollView::Register();
        Slider::Register();
        LayoutGroup::Register();
        GridLayoutGroup::Register();
        Shadow::Register();
    });
}

}  // namespace Engine::UI
