/*
 * Carries a UI window from asset to screen. LoadUIAsset starts the load, CreateUIWindow turns the
 * finished handle into an inactive copy with a UIWindow on it, SetGroup puts that under its
 * group's transform, and LoadData runs the window's data step, then activates it and reports
 * through the callback. The scene references are weak, so most methods check them and do nothing
 * or answer zero when the target is gone. The safe-area fractions are a snapshot that
 * SetSafeAreaAdapter takes and GetSafeAreaPercent reads.
 */
#include "ui/engine/CanvasUIHelper.h"

#include "framework/asset/IAssetManager.h"
#include "framework/module/FrameworkManager.h"
#include "framework/reference/ReferencePool.h"
#include "framework/utility/InterfaceSingleton.h"
#include "platform/engine/Engine.h"
#include "platform/engine/scene/Field.h"
#include "platform/engine/scene/Instantiation.h"
#include "platform/engine/services/display/Screen.h"
#include "ui/IUIManager.h"
#include "ui/LoadDataResult.h"
#include "ui/engine/UIGroupHelperBase.h"
#include "ui/engine/UIManagerExtension.h"
#include "ui/engine/windows/UIWindow.h"

namespace EngineFramework {

using Engine::UI::RectTransform;
using Framework::UI::BorderType;

namespace {

// The managers are looked up on every use: the registry may have been shut
// down and rebuilt since the last call.
Framework::UI::IUIManager* UIManager() { return Framework::FrameworkManager::GetManager<Framework::UI::IUIManager>(); }

// Gives the pooled result back however the routine ends.
struct ResultLease {
    Framework::UI::LoadDataResult* result;
    ~ResultLease() { Framework::ReferencePool::Release(result); }
};

}  // namespace

// Camera and root are handed on as they are, null included; only the scaler is checked, and it
// gets a reference resolution of 720 by 1280.
void CanvasUIHelper::Awake() {
    UIManagerExtension::SetUICamera(Camera.Get());
    UIManagerExtension::SetUIRoot(Root.Get());
    if (Engine::UI::CanvasScaler* scaler = baseScaler.Get()) scaler->SetReferenceResolution({720, 1280});
}

Framework::Asset::AssetHandle* CanvasUIHelper::LoadUIAsset(std::string_view packageName, std::string_view assetName,
                                                           Framework::SharedObject userData) {
    auto* assets = Framework::FrameworkManager::GetManager<Framework::Asset::IAssetManager>();
    // Asks for a SceneObject because CreateUIWindow casts the loaded object to that type and gives
    // up on anything else.
    return assets->LoadAssetAsync(Framework::TypeOf<Engine::SceneObject>(), packageName, assetName,
                                  std::move(userData));
}

// Returns null when the handle, its object or the window component is missing. In Dynamic mode the
// window class comes from `type`, which must be UIWindow or derive from it; in the other case
// `type` is ignored and the template must already carry a UIWindow.
Framework::UI::IUIWindow* CanvasUIHelper::CreateUIWindow(const Framework::Type* type,
                                                         Framework::Asset::AssetHandle* handle) {
    if (handle == nullptr) return nullptr;
    auto windowTemplate = handle->GetObject().As<Engine::SceneObject>();
    if (!windowTemplate) return nullptr;
    Engine::SceneObject& copy = Engine::Instantiate(*windowTemplate);
    // The copy stays inactive through setup and grouping; LoadData calls SetActive(true) on the
    // window once its data is there.
    copy.SetActive(false);
    UIWindow* window = nullptr;
    if (UIManager()->ScriptMode() == Framework::UI::UIScriptMode::Dynamic) {
        // Added to the copy, so that the window is attached and runs routines.
        if (type != nullptr && Framework::TypeOf<UIWindow>().IsAssignableFrom(*type)) {
            window = dynamic_cast<UIWindow*>(&copy.AddComponent(*type));
        }
    } else {
        window = copy.GetComponent<UIWindow>();
    }
    if (window == nullptr) {
        Engine::Destroy(&copy);
        return nullptr;
    }
    // Init runs the window's own code, which may destroy the window. The weak reference notices
    // this, so the setters below never touch a dead object.
    Engine::WeakRef<UIWindow> alive(window);
    window->Init(copy, handle->PackageName(), handle->AssetName());
    if (!alive) {
        Engine::Destroy(&copy);
        return nullptr;
    }
    window->SetCamera(Camera.Get());
    window->SetOpenWindowSound(mOpenWindowSound);
    window->SetCloseWindowSound(mCloseWindowSound);
    window->SetSoundEffectGroup(mSoundEffectGroup);
    window->SetOpenWindowAnimation(mOpenWindowAnimation);
    window->SetCloseWindowAnimation(mCloseWindowAnimation);
    return window;
}

// Does nothing unless the window is a UIWindow and the group's helper is a UIGroupHelperBase,
// since both transforms are needed to attach one to the other.
void CanvasUIHelper::SetGroup(Framework::UI::IUIWindow* window, Framework::UI::IUIGroup* group) {
    auto* engineWindow = dynamic_cast<UIWindow*>(window);
    if (engineWindow == nullptr || group == nullptr) return;
    auto* groupHelper = dynamic_cast<UIGroupHelperBase*>(group->Helper());
    if (groupHelper == nullptr) return;
    Engine::Transform& transform = engineWindow->GetTransform();
    transform.SetParent(&groupHelper->GetTransform(), false);
    transform.SetLocalScale({1, 1, 1});
    transform.SetLocalPosition({0, 0, 0});
    transform.SetLocalRotation({});
    // Anchors on the parent's opposite corners with zero offsets stretch the window over the whole
    // group rectangle, whatever size the template had.
    if (RectTransform* rect = RectTransform::Of(transform)) {
        rect->SetAnchorMin({0, 0});
        rect->SetAnchorMax({1, 1});
        rect->SetOffsetMin({0, 0});
        rect->SetOffsetMax({0, 0});
    }
}

// A window without a data step is activated and reported before this call returns. Otherwise a
// routine does both after the step; `userData` goes to the step, while `openInfo` is only passed
// back through the callback.
void CanvasUIHelper::LoadData(Framework::UI::IUIWindow* window, LoadDataCallback callback, std::any openInfo,
                              std::any userData) {
    if (window == nullptr) return;
    if (!window->IsLoadDataEnable()) {
        window->SetActive(true);
        callback(window, std::move(openInfo), true);
        return;
    }
    Engine::WeakRef<Engine::EngineObject> alive(dynamic_cast<Engine::EngineObject*>(window));
    StartRoutine(LoadDataRoutine(window, alive, std::move(callback), std::move(openInfo), std::move(userData)));
}

Engine::Routine CanvasUIHelper::LoadDataRoutine(Framework::UI::IUIWindow* window,
                                                Engine::WeakRef<Engine::EngineObject> alive,
                                                LoadDataCallback callback, std::any openInfo, std::any userData) {
    // A window that is no EngineObject leaves the weak reference empty from the start. Id 0 marks
    // that case, so that an empty reference after the wait means destruction only for windows that
    // could be watched.
    const bool tracked = alive.InstanceId() != 0;
    // The lease lives in the routine's frame, so the result stays valid across the wait and goes
    // back to the pool on each exit, early ones included.
    ResultLease lease{Framework::UI::LoadDataResult::Create(Framework::UI::LoadDataStatus::Success)};
    if (std::unique_ptr<Framework::IRoutine> step = window->OnLoadData(lease.result, std::move(userData))) {
        co_await *step;
    }
    // A window destroyed meanwhile is not reported.
    if (tracked && !alive) co_return;
    // A failed step leaves the window inactive; the callback gets the window and false, and what
    // happens to it next is up to the caller.
    if (lease.result->Status() == Framework::UI::LoadDataStatus::Failure) {
        callback(window, std::move(openInfo), false);
        co_return;
    }
    window->SetActive(true);
    callback(window, std::move(openInfo), true);
}

void CanvasUIHelper::LockUI() {
    if (Engine::SceneObject* mask = EventMask.Get()) mask->SetActive(true);
}

void CanvasUIHelper::UnLockUI() {
    if (Engine::SceneObject* mask = EventMask.Get()) mask->SetActive(false);
}

// Measures all four insets, whichever border is passed; until the first call they are 0. On a 1080
// by 2400 screen with a safe area at y 60, 2220 high and full width, top is (2400 - 2280) / 2400 =
// 0.05, bottom is 60 / 2400 = 0.025, and left and right are 0.
void CanvasUIHelper::SetSafeAreaAdapter(BorderType borderType) {
    mSafeAreaAdapter = borderType;
    const Engine::Rect area = Engine::Screen::SafeArea();
    const auto width = static_cast<float>(Engine::Screen::Width());
    const auto height = static_cast<float>(Engine::Screen::Height());
    mSafeAreaPercent[0] = area.x / width;
    mSafeAreaPercent[1] = (width - (area.x + area.width)) / width;
    mSafeAreaPercent[2] = (height - (area.y + area.height)) / height;
    mSafeAreaPercent[3] = area.y / height;
}

float CanvasUIHelper::GetSafeAreaPercent(BorderType borderType) {
    switch (borderType) {
        case BorderType::Left: return mSafeAreaPercent[0];
        case BorderType::Right: return mSafeAreaPercent[1];
        case BorderType::Top: return mSafeAreaPercent[2];
        case BorderType::Bottom: return mSafeAreaPercent[3];
        case BorderType::None: break;
    }
    return 0;
}

// Moves one edge of the root's anchors and writes the other three back as read. Top and right
// count inward from 1, so 0.05 at the top gives an upper y of 0.95, while 0.05 at the bottom gives
// a lower y of 0.05.
void CanvasUIHelper::SetBorder(BorderType borderType, float borderPercent) {
    RectTransform* root = Root.Get();
    if (root == nullptr) return;
    Engine::Vector2 lower = root->AnchorMin();
    Engine::Vector2 upper = root->AnchorMax();
    switch (borderType) {
        case BorderType::Top: upper.y = 1 - borderPercent; break;
        case BorderType::Bottom: lower.y = borderPercent; break;
        case BorderType::Left: lower.x = borderPercent; break;
        case BorderType::Right: upper.x = 1 - borderPercent; break;
        case BorderType::None: return;
    }
    root->SetAnchorMin(lower);
    root->SetAnchorMax(upper);
}

const RectTransform* CanvasUIHelper::ScalerRect() const {
    const Engine::UI::CanvasScaler* scaler = baseScaler.Get();
    return scaler ? scaler->GetComponent<RectTransform>() : nullptr;
}

// The cast drops the fraction, so a width of 720.9 answers 720; GetScalerBaseSize keeps it.
// Without a scaler the answer is 0.
int CanvasUIHelper::GetCanvasWidth() {
    const RectTransform* rect = ScalerRect();
    return rect ? static_cast<int>(rect->Rect().width) : 0;
}

int CanvasUIHelper::GetCanvasHeight() {
    const RectTransform* rect = ScalerRect();
    return rect ? static_cast<int>(rect->Rect().height) : 0;
}

std::pair<float, float> CanvasUIHelper::GetScalerBaseSize() {
    const RectTransform* rect = ScalerRect();
    if (rect == nullptr) return {0.0f, 0.0f};
    const Engine::Rect size = rect->Rect();
    return {size.width, size.height};
}

// With no controller registered, this call and its pop counterpart both do nothing.
void CanvasUIHelper::PushNoNeedSceneRendering() {
    using Framework::UI::ISceneCameraController;
    if (auto* controller = Framework::Utility::GetInterfaceSingleton<ISceneCameraController>()) {
        controller->PushMainSceneRenderingDisabled();
    }
}

void CanvasUIHelper::PopPushNoNeedSceneRendering() {
    using Framework::UI::ISceneCameraController;
    if (auto* controller = Framework::Utility::GetInterfaceSingleton<ISceneCameraController>()) {
        controller->PopMainSceneRenderingDisabled();
    }
}

// Types are compared by address, so only RectTransform's own type gets a node; a base or derived
// type gets null.
std::shared_ptr<Framework::UI::IUINodeBase> CanvasUIHelper::GetUIRoot(const Framework::Type& type) {
    RectTransform* root = Root.Get();
    if (root == nullptr || &type != &Framework::TypeOf<RectTransform>()) return nullptr;
    return UINode<RectTransform>::Make(root, "", 0);
}

// The base comes first, then the derived class that names it. The fields listed are the authored
// ones; the safe-area state is worked out at run time and left out.
void CanvasUIHelper::Register() {
    Framework::RegisterType<UIHelperBase, Engine::Behaviour, Framework::UI::IUIHelper>("EngineFramework.UIHelperBase");
    Framework::RegisterType<CanvasUIHelper, UIHelperBase>("EngineFramework.CanvasUIHelper")
        .AddField(Engine::Field<&CanvasUIHelper::mOpenWindowSound>("mOpenWindowSound"))
        .AddField(Engine::Field<&CanvasUIHelper::mCloseWindowSound>("mCloseWindowSound"))
        .AddField(Engine::Field<&CanvasUIHelper::mSoundEffectGroup>("mSoundEffectGroup"))
        .AddField(Engine::Field<&CanvasUIHelper::mOpenWindowAnimation>("mOpenWindowAnimation"))
        .AddField(Engine::Field<&CanvasUIHelper::mCloseWindowAnimation>("mCloseWindowAnimation"))
        .AddField(Engine::Field<&CanvasUIHelper::EventMask>("EventMask"))
        .AddField(Engine::Field<&CanvasUIHelper::Root>("Root"))
        .AddField(Engine::Field<&CanvasUIHelper::Camera>("Camera"))
        .AddField(Engine::Field<&CanvasUIHelper::baseScaler>("baseScaler"));
}

}  // namespace EngineFramework
