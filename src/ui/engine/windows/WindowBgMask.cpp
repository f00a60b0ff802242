/*
 * Places one background mask just below the window that is to have it. Window events only mark the
 * mask dirty, and the next Update does a single refresh however many events came in. The refresh
 * searches from the top group down for the first window that does not ignore the mask, then takes
 * over that window's mask type, click action, depth and colour. Start connects the click and event
 * handlers, and OnDestroy disconnects them.
 */
#include "ui/engine/windows/WindowBgMask.h"

#include "framework/module/FrameworkManager.h"
#include "platform/engine/object/Transform.h"
#include "platform/engine/scene/Field.h"
#include "platform/ui/UIJson.h"
#include "ui/IUIManager.h"
#include "ui/engine/windows/UIWindow.h"
#include "ui/events/CloseWindowEventArgs.h"
#include "ui/events/OpenWindowEventArgs.h"
#include "ui/events/WindowBgMaskEventArgs.h"

#include <algorithm>
#include <array>
#include <climits>

namespace EngineFramework {

namespace {

// Subscribe and OnWindowEvent both use this list, so an event added here is subscribed, removed
// and recognised alike.
std::array<int, 3> WindowEventIds() {
    return {Framework::UI::OpenWindowEventArgs::EventId(), Framework::UI::CloseWindowEventArgs::EventId(),
            Framework::UI::WindowBgMaskEventArgs::EventId()};
}

}  // namespace

void WindowBgMask::RegisterClickEvent(Engine::SceneObject* object, std::function<void()> callback) {
    if (object == nullptr) return;
    PointerEventListener& listener = PointerEventListener::Get(*object);
    // Cleared first, so that registering the same object again replaces the callback instead of
    // adding a second one.
    listener.ClearClick();
    listener.OnClick().Add([callback = std::move(callback)](Engine::SceneObject*, Engine::UI::PointerEventData&) {
        if (callback) callback();
    });
    const bool known = std::any_of(mPointerEventListeners.begin(), mPointerEventListeners.end(),
                                   [&](const auto& recorded) { return recorded.Get() == &listener; });
    if (!known) mPointerEventListeners.emplace_back(&listener);
}

void WindowBgMask::Start() {
    RegisterClickEvent(mBgMask1.Get(), [self = Engine::WeakRef<WindowBgMask>(this)] {
        WindowBgMask* live = self.Get();
        if (live == nullptr || !live->mClickAction) return;
        // The action may close the window and so reach back into the mask.
        const std::function<void()> action = live->mClickAction;
        action();
    });
    Subscribe(true);
}

void WindowBgMask::Subscribe(bool subscribe) {
    // OnDestroy also comes through here, possibly at a time when the framework has already been
    // shut down.
    if (!Framework::FrameworkManager::IsValid()) return;
    auto* events = Framework::FrameworkManager::GetManager<Framework::Event::IEventManager>();
    if (events == nullptr) return;
    const auto handler = Framework::MakeDelegate<&WindowBgMask::OnWindowEvent>(this);
    for (const int id : WindowEventIds()) {
        // Removing the handler first means that a repeated Subscribe(true) still leaves one
        // subscription per event.
        events->Unsubscribe(id, handler);
        if (subscribe) events->Subscribe(id, handler);
    }
}

void WindowBgMask::OnWindowEvent(Framework::Object*, Framework::Event::IEventArgs& e) {
    const auto ids = WindowEventIds();
    if (std::find(ids.begin(), ids.end(), e.Id()) != ids.end()) mMarkDirty = true;
}

void WindowBgMask::Update() {
    if (!mMarkDirty) return;
    // Cleared before the refresh, so an event raised while it runs marks the mask again and is
    // handled by the next Update.
    mMarkDirty = false;
    Refresh();
}

Engine::UI::RectTransform* WindowBgMask::OwnRect() {
    // Looked up on first use and kept weakly; if the reference is empty, the next call looks
    // again.
    if (!_rectTransform) _rectTransform = GetComponent<Engine::UI::RectTransform>();
    return _rectTransform.Get();
}

void WindowBgMask::Refresh() {
    Engine::UI::RectTransform* rect = OwnRect();
    if (rect == nullptr) return;
    auto* ui = Framework::FrameworkManager::GetManager<Framework::UI::IUIManager>();
    if (ui == nullptr) return;
    const auto groups = ui->GetAllGroups();
    // From the group drawn on top down, each group's windows front first.
    for (int g = groups.Count() - 1; g >= 0; --g) {
        Framework::UI::IUIGroup* group = groups[g];
        // Windows in this group do not receive the mask, even when they are on top.
        if (group == nullptr || group->Name() == "Tips") continue;
        for (Framework::UI::IUIWindow* candidate : group->GetAllWindows()) {
            auto* window = dynamic_cast<UIWindow*>(candidate);
            if (window == nullptr || window->IgnoreMask()) continue;
            // The choice is made at this point. Both ways out below return, so windows further
            // back are not considered.
            mBgMaskType = window->BgMaskType();
            // An empty function makes a click do nothing, because the callback set in Start tests
            // for it.
            mClickAction = window->HasMaskAction() ? window->ClickBgMask() : std::function<void()>();
            if (Framework::UI::IUIGroupHelper* helper = group->Helper()) {
                Engine::UI::RectTransform* root = nullptr;
                if (helper->GetRoot(root)) {
                    GetTransform().SetParent(&root->GetTransform(), false);
                    GetTransform().SetSiblingIndex(group->WindowCount() - 1);
                }
            }
            if (Engine::UI::Canvas* canvas = mCanvas.Get()) {
                // The mask needs its own sorting for the order below to count. A window at depth
                // 1020 puts the mask at 1019, and the INT_MIN test keeps the subtraction from
                // overflowing.
                canvas->SetOverrideSorting(true);
                // One below the window's band; a window never sorted has none.
                canvas->SetSortingOrder(window->Depth() == INT_MIN ? INT_MIN : window->Depth() - 1);
            }
            GetTransform().SetLocalPosition({0, 0, 0});
            GetTransform().SetLocalScale({1, 1, 1});
            Engine::SceneObject* panel = mBgMask1.Get();
            // A window of type None still claims the mask: the panel is hidden, and the search
            // does not go on to a window behind it.
            if (mBgMaskType == Framework::UI::BgMaskType::None) {
                if (panel != nullptr) panel->SetActive(false);
                return;
            }
            if (Engine::UI::Graphic* graphic = mBgMaskImage.Get()) {
                graphic->SetColor(window->BgMaskColor().value_or(defaultColor));
            }
            if (panel != nullptr) panel->SetActive(true);
            return;
        }
    }
    // Reached only when no window took the mask, so a panel left showing for an earlier window is
    // hidden.
    if (Engine::SceneObject* panel = mBgMask1.Get()) panel->SetActive(false);
}

void WindowBgMask::OnDestroy() {
    // The records are weak, so a listener that was destroyed together with its object is skipped.
    for (const auto& recorded : mPointerEventListeners) {
        if (PointerEventListener* listener = recorded.Get()) listener->ClearAllEvents();
    }
    mPointerEventListeners.clear();
    Subscribe(false);
}

void WindowBgMask::Register() {
    Framework::RegisterType<WindowBgMask, Engine::Behaviour>("EngineFramework.WindowBgMask")
        .AddField(Engine::Field<&WindowBgMask::mCanvas>("mCanvas"))
        .AddField(Engine::Field<&WindowBgMask::mBgMask1>("mBgMask1"))
        .AddField(Engine::Field<&WindowBgMask::mBgMaskImage>("mBgMaskImage"))
        .AddField(Engine::Field<&WindowBgMask::defaultColor>("defaultColor"));
}

}  // namespace EngineFramework
