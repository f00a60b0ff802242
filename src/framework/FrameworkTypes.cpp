/*
 * Fills the type registry with the framework's types, each under a name and with its bases. The
 * kernel's module types and IReference go in first, then the flow base, the managers and the
 * records they work with. Each manager's interface is registered ahead of the manager that names
 * it as a base. A new manager needs a line for its interface, then one for itself with
 * FrameworkModule first and the interfaces it serves after it.
 */
#include "framework/FrameworkTypes.h"

#include "framework/timer/FrameSpan.h"
#include "framework/module/FrameworkModule.h"
#include "framework/module/IEndOfFrameUpdateModule.h"
#include "framework/module/ILateUpdateModule.h"
#include "framework/module/IUnloadUnusedModule.h"
#include "framework/module/IUpdateModule.h"
#include "framework/timer/TimeSpan.h"
#include "framework/timer/TimerInfo.h"
#include "framework/timer/TimerManager.h"
#include "framework/base/Reference.h"
#include "framework/base/Type.h"
#include "framework/asset/AssetManager.h"
#include "framework/config/ConfigHandle.h"
#include "framework/config/ConfigManager.h"
#include "framework/event/EventManager.h"
#include "framework/flow/FlowManager.h"
#include "framework/fsm/FsmManager.h"
#include "framework/objectpool/ObjectPoolManager.h"
#include "framework/scene/SceneManager.h"
#include "framework/setting/SettingManager.h"
#include "framework/utility/JsonParamsPair.h"

#include <mutex>

namespace Framework {

namespace {

// Runs before the rest of the list, because later lines name these types as bases.
void RegisterKernel() {
    RegisterType<FrameworkModule>("Framework.FrameworkModule");
    RegisterType<IUpdateModule>("Framework.IUpdateModule");
    RegisterType<ILateUpdateModule>("Framework.ILateUpdateModule");
    RegisterType<IEndOfFrameUpdateModule>("Framework.IEndOfFrameUpdateModule");
    RegisterType<IUnloadUnusedModule>("Framework.IUnloadUnusedModule");
    RegisterType<IReference>("Framework.IReference");
}

}  // namespace

void RegisterFrameworkTypes() {
    static std::once_flag once;
    // Callers on other threads wait until the first has finished, so none goes on with a
    // half-filled registry. If the list throws, the next call runs it again from the start.
    std::call_once(once, [] {
        RegisterKernel();
        Utility::JsonParamsPair::RegisterTypes();
        // Flows named in settings are registered with FlowBase as their base.
        RegisterType<Flow::FlowBase, Fsm::FsmState<Flow::IFlowManager>>("Framework.Flow.FlowBase");
        // Managers of the framework library follow, one line each.
        RegisterType<ITimerManager>("Framework.ITimerManager");
        // The timers take part in three frame phases, and each phase's interface is named as a
        // base of its own.
        RegisterType<TimerManager, FrameworkModule, ITimerManager, IUpdateModule, ILateUpdateModule,
                     IEndOfFrameUpdateModule>("Framework.TimerManager");
        // The timer records have IReference as their base in place of FrameworkModule, since they
        // are data and not managers.
        RegisterType<TimerInfo, IReference>("Framework.TimerInfo");
        RegisterType<TimeSpan, IReference>("Framework.TimeSpan");
        RegisterType<FrameSpan, IReference>("Framework.FrameSpan");
        RegisterType<Event::IEventManager>("Framework.Event.IEventManager");
        // Events name just the plain update phase, without the late and end-of-frame ones of the
        // timers.
        RegisterType<Event::EventManager, FrameworkModule, Event::IEventManager, IUpdateModule>(
            "Framework.Event.EventManager");
        RegisterType<Fsm::IFsmManager>("Framework.Fsm.IFsmManager");
        // Names no update interface, so its registration ties it to no frame phase; the same holds
        // for the flow manager.
        RegisterType<Fsm::FsmManager, FrameworkModule, Fsm::IFsmManager>("Framework.Fsm.FsmManager");
        RegisterType<Flow::IFlowManager>("Framework.Flow.IFlowManager");
        RegisterType<Flow::FlowManager, FrameworkModule, Flow::IFlowManager>("Framework.Flow.FlowManager");
        // The unload interface is named on the interface's line and again on the manager's, as it
        // is for assets below.
        RegisterType<ObjectPool::IObjectPoolManager, IUnloadUnusedModule>("Framework.ObjectPool.IObjectPoolManager");
        RegisterType<ObjectPool::ObjectPoolManager, FrameworkModule, ObjectPool::IObjectPoolManager,
                     IUnloadUnusedModule>("Framework.ObjectPool.ObjectPoolManager");
        RegisterType<Asset::IAssetManager, IUnloadUnusedModule>("Framework.Asset.IAssetManager");
        RegisterType<Asset::AssetManager, FrameworkModule, Asset::IAssetManager, IUnloadUnusedModule>(
            "Framework.Asset.AssetManager");
        RegisterType<Config::IConfigManager>("Framework.Config.IConfigManager");
        RegisterType<Config::ConfigManager, FrameworkModule, Config::IConfigManager>("Framework.Config.ConfigManager");
        // A config handle is both a reference record and an IConfigHandle, so both are named.
        RegisterType<Config::ConfigHandle, IReference, Config::IConfigHandle>("Framework.Config.ConfigHandle");
        RegisterType<Setting::ISettingManager>("Framework.Setting.ISettingManager");
        RegisterType<Setting::SettingManager, FrameworkModule, Setting::ISettingManager>(
            "Framework.Setting.SettingManager");
        RegisterType<Scene::ISceneManager>("Framework.Scene.ISceneManager");
        RegisterType<Scene::ISceneHelper>("Framework.Scene.ISceneHelper");
        RegisterType<Scene::SceneManager, FrameworkModule, Scene::ISceneManager, IUpdateModule>(
            "Framework.Scene.SceneManager");
        // The scene handle and scene info are registered without bases, unlike the timer records
        // and the config handle.
        RegisterType<Scene::SceneHandle>("Framework.Scene.SceneHandle");
        RegisterType<Scene::SceneInfo>("Framework.Scene.SceneInfo");
    });
}

}  // namespace Framework
