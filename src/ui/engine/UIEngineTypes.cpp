/*
 * Fills the type registry with the engine-side UI classes in one guarded pass. The layers below
 * are registered first, then the controls, layouts and graphics, then the window class tree, and
 * last the helpers and the components that set up the UI. Classes with a Register method describe
 * themselves there, while the others are registered in place by name and bases. A new component
 * needs an entry here to be registered with the rest.
 */
#include "ui/engine/UIEngineTypes.h"

#include "engine/EngineFrameworkTypes.h"
#include "framework/base/Type.h"
#include "platform/ui/UILayerTypes.h"
#include "ui/UITypes.h"
#include "ui/engine/input/ButtonClickEffect.h"
#include "ui/engine/CanvasUIHelper.h"
#include "ui/engine/LoadingFlag.h"
#include "ui/engine/UIComponent.h"
#include "ui/engine/UIGroupHelperBase.h"
#include "ui/engine/UINetLocker.h"
#include "ui/engine/windows/UIBlurBlackground.h"
#include "ui/engine/windows/WindowBgMask.h"
#include "ui/engine/layout/FullScreenFitter.h"
#include "ui/engine/input/LongPressListener.h"
#include "ui/engine/graphics/OutlineComponent.h"
#include "ui/engine/input/PointerEventListener.h"
#include "ui/engine/windows/UIBase.h"
#include "ui/engine/windows/UICtrlComponents.h"
#include "ui/engine/graphics/TutorialMask.h"
#include "ui/engine/input/UIDrag.h"
#include "ui/engine/graphics/UIFillFitImage.h"
#include "ui/engine/graphics/UIFillFitTextureImage.h"
#include "ui/engine/layout/UIIgnoreSafeAreaFullScreen.h"
#include "ui/engine/layout/UIInSafeAreaFullScreen.h"
#include "ui/engine/layout/UISafeAreaAdapter.h"
#include "ui/engine/input/UITab.h"
#include "ui/engine/lists/ScrollViewWidget.h"
#include "ui/engine/layout/SemiCircleLayoutGroup.h"
#include "ui/engine/lists/SimpleRecyclingScrollView.h"
#include "ui/engine/windows/UIWidget.h"
#include "ui/engine/windows/UIWindow.h"
#include "ui/engine/windows/WidgetGroupInfo.h"

#include <mutex>

namespace EngineFramework {

void RegisterUIEngineTypes() {
    static std::once_flag once;
    // Callers on other threads wait until the first pass is done, so on return the types are
    // registered. If the pass throws, the flag stays unset and the next call runs it again from
    // the start.
    std::call_once(once, [] {
        // These three come first because the classes below build on their types, such as the
        // framework's, the UI core's interfaces and the UI layer's images.
        EngineFramework::RegisterEngineFrameworkTypes();
        Framework::UI::RegisterUITypes();
        Engine::UI::RegisterUILayerTypes();
        UICtrlComponents::Register();
        Framework::RegisterType<IUICtrlBind>("EngineFramework.IUICtrlBind");
        Framework::RegisterType<UICtrlNode>("EngineFramework.UICtrlNode");
        Framework::RegisterType<UICtrlBindingAttribute>("EngineFramework.UICtrlBindingAttribute");
        PointerEventListener::Register();
        LongPressListener::Register();
        ButtonClickEffect::Register();
        UIDrag::Register();
        UITab::Register();
        UITabGroup::Register();
        ScrollViewWidget::Register();
        SimpleRecyclingScrollView::Register();
        SemiCircleLayoutGroup::Register();
        OutlineComponent::Register();
        TutorialMask::Register();
        UIFillFitImage::Register();
        UIFillFitTextureImage::Register();
        UISafeAreaAdapter::Register();
        Framework::RegisterType<FullScreenFitter, Engine::Behaviour>("EngineFramework.FullScreenFitter");
        UIIgnoreSafeAreaFullScreen::Register();
        Framework::Engine::UI::UIInSafeAreaFullScreen::Register();
        // From here on each class follows the base it names: UIBase, then UIBaseObj, then
        // UIWindow, then FullWindow and PopWindow, and likewise UIPart, UIPartObj and UIWidget.
        // Keep that order when adding a class.
        Framework::RegisterType<UIBase, Engine::Behaviour, Framework::UI::IUIBase>("EngineFramework.UIBase");
        Framework::RegisterType<UIBaseObj, UIBase, Framework::UI::IUIBaseObj>("EngineFramework.UIBaseObj");
        Framework::RegisterType<UIPart, UIBase, Framework::UI::IUIPart>("EngineFramework.UIPart");
        Framework::RegisterType<UIPartObj, UIPart>("EngineFramework.UIPartObj");
        Framework::RegisterType<UIWindow, UIBaseObj, Framework::UI::IUIWindow>("EngineFramework.UIWindow");
        Framework::RegisterType<FullWindow, UIWindow>("EngineFramework.FullWindow");
        Framework::RegisterType<PopWindow, UIWindow>("EngineFramework.PopWindow");
        Framework::RegisterType<UIWidget, UIPartObj>("EngineFramework.UIWidget");
        Framework::RegisterType<WidgetGroupInfo, Framework::IReference>("EngineFramework.WidgetGroupInfo");
        // CanvasUIHelper registers as "EngineFramework.CanvasUIHelper", the very text UIComponent
        // holds as its default helper type name, so the two must change together.
        CanvasUIHelper::Register();
        CanvasUIGroupHelper::Register();
        UIComponent::Register();
        UINetLocker::Register();
        LoadingFlag::Register();
        WindowBgMask::Register();
        UIBlurBlackground::Register();
    });
}

}  // namespace EngineFramework
