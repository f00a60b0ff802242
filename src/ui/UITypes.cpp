/*
 * Registers the UI module's interfaces, classes and event argument types under fixed string names,
 * together with the base types each one lists. One function does all of it, after first running
 * the network module's own registration.
 */
#include "ui/UITypes.h"

#include "framework/base/Reference.h"
#include "framework/base/Type.h"
#include "framework/event/IEventArgs.h"
#include "framework/module/FrameworkModule.h"
#include "net/NetTypes.h"
#include "ui/IUIManager.h"
#include "ui/LoadDataResult.h"
#include "ui/ModuleBase.h"
#include "ui/OpenWindowInfo.h"
#include "ui/UIGroup.h"
#include "ui/UIManager.h"
#include "ui/events/CloseWindowEventArgs.h"
#include "ui/events/OpenWindowEventArgs.h"
#include "ui/events/WindowBgMaskEventArgs.h"
#include "ui/events/WindowOpenAnimationCompleteEventArgs.h"
#include "ui/events/WindowRevealEventArgs.h"

#include <mutex>

namespace Framework::UI {

void RegisterUITypes() {
    static std::once_flag once;
    // Repeated calls do nothing, and a thread arriving during the first call waits until the whole
    // list is done. If a registration throws, the flag stays unset and the next call starts again
    // from the top, so the lambda must never call this function itself.
    std::call_once(once, [] {
        Net::RegisterNetTypes();
        RegisterType<IUIManager>("Framework.UI.IUIManager");
        // The arguments after the first are base types, here the two that UIManager's declaration
        // inherits from; a change to that inheritance must be repeated here by hand.
        RegisterType<UIManager, FrameworkModule, IUIManager>("Framework.UI.UIManager");
        RegisterType<IUIGroup>("Framework.UI.IUIGroup");
        RegisterType<UIGroup, Object, IUIGroup>("Framework.UI.UIGroup");
        RegisterType<IUIWindow>("Framework.UI.IUIWindow");
        RegisterType<IUIHelper>("Framework.UI.IUIHelper");
        RegisterType<IUIGroupHelper>("Framework.UI.IUIGroupHelper");
        RegisterType<OpenWindowInfo, IReference>("Framework.UI.OpenWindowInfo");
        RegisterType<LoadDataResult, IReference>("Framework.UI.LoadDataResult");
        RegisterType<ModuleBase, Object>("Framework.UI.ModuleBase");
        RegisterType<OpenWindowEventArgs, Event::IEventArgs>("Framework.UI.OpenWindowEventArgs");
        RegisterType<CloseWindowEventArgs, Event::IEventArgs>("Framework.UI.CloseWindowEventArgs");
        RegisterType<WindowBgMaskEventArgs, Event::IEventArgs>("Framework.UI.WindowBgMaskEventArgs");
        RegisterType<WindowOpenAnimationCompleteEventArgs, Event::IEventArgs>(
            "Framework.UI.WindowOpenAnimationCompleteEventArgs");
        RegisterType<WindowRevealEventArgs, Event::IEventArgs>("Framework.UI.WindowRevealEventArgs");
    });
}

}  // namespace Framework::UI
