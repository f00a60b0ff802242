#include "platform/ui/UILayerTypes.h"

#include "platform/engine/EngineTypes.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Tween.h"
#include "platform/ui/BlurShader.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/MaskableGraphic.h"
#include "platform/ui/MeshEffect.h"
#include "platform/ui/PointerEventTrigger.h"
#include "platform/ui/PointerRaycaster.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SkeletonGraphic.h"
#include "platform/ui/Slider.h"
#include "platform/ui/RectTransform.h"

#include <mutex>

namespace Engine::UI {

void RegisterUILayerTypes() {
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterEngineTypes();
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
