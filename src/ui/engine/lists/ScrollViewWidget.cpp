/*
 * Gives list items guarded access to the UI and event managers and keeps a record of what they
 * register. Init fetches the managers and creates empty records, the register methods add to them,
 * and Release walks them to undo the registrations before it calls OnRelease. Buttons and pointer
 * listeners are held weakly, so one destroyed before the item is skipped. Manager calls go through
 * ValidUIManager or ValidEventManager, which return null once the framework registry is no longer
 * valid.
 */
#include "ui/engine/lists/ScrollViewWidget.h"

#include "ui/engine/UIManagerExtension.h"

#include <algorithm>

namespace EngineFramework {

using Framework::FrameworkManager;

namespace {

// Records an object a single time however many callbacks it gets, since Release clears the whole
// object in one go. The list is created here if it does not exist yet.
template <class T>
void AddOnce(std::unique_ptr<std::vector<Engine::WeakRef<T>>>& list, T* item) {
    if (!list) list = std::make_unique<std::vector<Engine::WeakRef<T>>>();
    const Engine::WeakRef<T> ref(item);
    if (std::find(list->begin(), list->end(), ref) == list->end()) list->push_back(ref);
}

}  // namespace

// Registrations belong in OnInit or later, because the records are replaced by empty ones here.
void ScrollViewWidget::Init() {
    if (mInited) return;
    // Set before OnInit runs, so a nested call to Init returns at once.
    mInited = true;
    mUIManager = FrameworkManager::GetManager<Framework::UI::IUIManager>();
    mEventManager = FrameworkManager::GetManager<Framework::Event::IEventManager>();
    mButtons = std::make_unique<std::vector<Engine::WeakRef<Engine::UI::Button>>>();
    mPointerEventListeners = std::make_unique<std::vector<Engine::WeakRef<PointerEventListener>>>();
    mEvents = std::make_unique<std::map<int, std::vector<EventHandler>>>();
    OnInit();
}

// Runs its body once, whether called by the view or through OnDestroy. Each record is checked for
// null, so an item that was never initialised can be released too.
void ScrollViewWidget::Release() {
    if (mDestroyed) return;
    // Set first, so that a call to Release from within the steps below, or the later OnDestroy,
    // does nothing.
    mDestroyed = true;
    if (mPointerEventListeners) {
        for (const auto& ref : *mPointerEventListeners) {
            // Clears the listener's events as a whole, including callbacks that other code added
            // to the same listener.
            if (PointerEventListener* listener = ref.Get()) listener->ClearAllEvents();
        }
    }
    if (mButtons) {
        for (const auto& ref : *mButtons) {
            // This also empties the button's click event of callbacks that were not added through
            // this item.
            if (Engine::UI::Button* button = ref.Get()) button->OnClick().Clear();
        }
    }
    if (mEvents) {
        // With the registry already gone there is no manager left to unsubscribe from, and the
        // records are just dropped.
        if (Framework::Event::IEventManager* events = ValidEventManager()) {
            for (const auto& [id, handlers] : *mEvents) {
                for (const EventHandler& handler : handlers) events->Unsubscribe(id, handler);
            }
        }
    }
    mPointerEventListeners.reset();
    mButtons.reset();
    mEvents.reset();
    // Subclasses are told last, when their registrations are already undone and the records are
    // gone.
    OnRelease();
}

void ScrollViewWidget::OnDestroy() { Release(); }

// The cached pointer stays non-null after the registry goes away, so it must be read through this
// check and not directly.
Framework::UI::IUIManager* ScrollViewWidget::ValidUIManager() const {
    return FrameworkManager::IsValid() ? mUIManager : nullptr;
}
Framework::Event::IEventManager* ScrollViewWidget::ValidEventManager() const {
    return FrameworkManager::IsValid() ? mEventManager : nullptr;
}

// Without a valid manager the window shortcuts do nothing, and those with a result return null, an
// empty vector or false.
void ScrollViewWidget::CloseWindow(int id) {
    if (auto* ui = ValidUIManager()) ui->CloseWindow(id);
}
void ScrollViewWidget::CloseWindow(Framework::UI::IUIWindow* window) {
    if (auto* ui = ValidUIManager()) ui->CloseWindow(window);
}
void ScrollViewWidget::CloseGroup(std::string_view groupName) {
    if (auto* ui = ValidUIManager()) ui->CloseGroup(groupName);
}
void ScrollViewWidget::CloseAllWindows() {
    if (auto* ui = ValidUIManager()) ui->CloseAllWindows();
}
Framework::UI::IUIWindow* ScrollViewWidget::GetWindow(int id) const {
    auto* ui = ValidUIManager();
    return ui ? ui->GetWindow(id) : nullptr;
}
Framework::UI::IUIWindow* ScrollViewWidget::GetWindow(std::string_view packageName, std::string_view assetName,
                                                      std::string_view groupName) const {
    auto* ui = ValidUIManager();
    return ui ? ui->GetWindow(packageName, assetName, groupName) : nullptr;
}
Framework::UI::IUIWindow* ScrollViewWidget::GetWindow(std::string_view assetName, std::string_view groupName) const {
    auto* ui = ValidUIManager();
    return ui ? ui->GetWindow(assetName, groupName) : nullptr;
}
std::vector<Framework::UI::IUIWindow*> ScrollViewWidget::GetWindows(std::string_view packageName,
                                                                    std::string_view assetName,
                                                                    std::string_view groupName) const {
    auto* ui = ValidUIManager();
    return ui ? ui->GetWindows(packageName, assetName, groupName) : std::vector<Framework::UI::IUIWindow*>{};
}
std::vector<Framework::UI::IUIWindow*> ScrollViewWidget::GetWindows(std::string_view assetName,
                                                                    std::string_view groupName) const {
    auto* ui = ValidUIManager();
    return ui ? ui->GetWindows(assetName, groupName) : std::vector<Framework::UI::IUIWindow*>{};
}
void ScrollViewWidget::FocusWindow(Framework::UI::IUIWindow* window, std::any userData) {
    if (auto* ui = ValidUIManager()) ui->FocusWindow(window, std::move(userData));
}
void ScrollViewWidget::FocusWindow(int id, std::any userData) {
    if (auto* ui = ValidUIManager()) ui->FocusWindow(id, std::move(userData));
}
void ScrollViewWidget::Lock() {
    if (auto* ui = ValidUIManager()) ui->Lock();
}
void ScrollViewWidget::UnLock() {
    if (auto* ui = ValidUIManager()) ui->UnLock();
}
bool ScrollViewWidget::IsLocked() const {
    auto* ui = ValidUIManager();
    return ui != nullptr && ui->IsLocked();
}
void ScrollViewWidget::Publish(Framework::Object* sender, Framework::Event::IEventArgs* e) {
    if (auto* events = ValidEventManager()) events->Publish(sender, e);
}
void ScrollViewWidget::PublishNow(Framework::Object* sender, Framework::Event::IEventArgs* e) {
    if (auto* events = ValidEventManager()) events->PublishNow(sender, e);
}
// The camera is asked of the UI manager on every call and not cached, so a changed UI camera is
// picked up.
Engine::Camera* ScrollViewWidget::Camera() const {
    auto* ui = ValidUIManager();
    return ui ? UIManagerExtension::GetUICamera(ui) : nullptr;
}

// The handler is recorded even when there is no valid event manager to pass it to.
void ScrollViewWidget::Subscribe(int id, EventHandler handler) {
    if (!mEvents) mEvents = std::make_unique<std::map<int, std::vector<EventHandler>>>();
    (*mEvents)[id].push_back(handler);
    if (auto* events = ValidEventManager()) events->Subscribe(id, handler);
}

// Drops one matching record, so a handler recorded twice keeps its second entry. The manager is
// asked to unsubscribe even if no record was found.
void ScrollViewWidget::Unsubscribe(int id, EventHandler handler) {
    if (mEvents) {
        auto it = mEvents->find(id);
        if (it != mEvents->end()) {
            auto found = std::find(it->second.begin(), it->second.end(), handler);
            if (found != it->second.end()) it->second.erase(found);
        }
    }
    if (auto* events = ValidEventManager()) events->Unsubscribe(id, handler);
}

// An object without a Button gets one, so any scene object can be made clickable; the button stays
// on it after the callback is removed.
void ScrollViewWidget::RegisterButtonClickEvent(Engine::SceneObject* object, ButtonCallback callback) {
    if (object == nullptr) return;
    Engine::UI::Button* button = object->GetComponent<Engine::UI::Button>();
    if (button == nullptr) button = &object->AddComponent<Engine::UI::Button>();
    RegisterButtonClickEvent(button, callback);
}

// The callback joins those already on the button, while the button itself is recorded once.
void ScrollViewWidget::RegisterButtonClickEvent(Engine::UI::Button* button, ButtonCallback callback) {
    if (button == nullptr) return;
    button->OnClick().Add(callback);
    AddOnce(mButtons, button);
}

void ScrollViewWidget::UnRegisterButtonClickEvent(Engine::UI::Button* button, ButtonCallback callback) {
    if (button == nullptr) return;
    button->OnClick().Remove(callback);
    if (!mButtons) return;
    const Engine::WeakRef<Engine::UI::Button> ref(button);
    // Weak references are compared by their target, so a fresh one made from the button finds its
    // entry.
    mButtons->erase(std::remove(mButtons->begin(), mButtons->end(), ref), mButtons->end());
}

// The slot is a pointer to the listener's accessor for one kind of event, such as OnClick or
// OnDown. One body thus serves the five pointer events, and calling the accessor yields the event
// to add to.
template <class Slot>
void ScrollViewWidget::RegisterPointer(Engine::SceneObject* object, Slot slot, PointerCallback callback) {
    if (object == nullptr) return;
    PointerEventListener& listener = PointerEventListener::Get(*object);
    (listener.*slot)().Add(callback);
    AddOnce(mPointerEventListeners, &listener);
}

// The listener stays recorded, because its other events may still hold callbacks that Release has
// to clear.
template <class Slot>
void ScrollViewWidget::UnRegisterPointer(Engine::SceneObject* object, Slot slot, PointerCallback callback) {
    if (object == nullptr) return;
    (PointerEventListener::Get(*object).*slot)().Remove(callback);
}

// The public-facing pairs from here on differ only in the accessor they pass, so a new pointer
// event needs just such a pair.
void ScrollViewWidget::RegisterClickEvent(Engine::SceneObject* object, PointerCallback callback) {
    RegisterPointer(object, &PointerEventListener::OnClick, callback);
}
void ScrollViewWidget::UnRegisterClickEvent(Engine::SceneObject* object, PointerCallback callback) {
    UnRegisterPointer(object, &PointerEventListener::OnClick, callback);
}
void ScrollViewWidget::RegisterMouseDownEvent(Engine::SceneObject* object, PointerCallback callback) {
    RegisterPointer(object, &PointerEventListener::OnDown, callback);
}
void ScrollViewWidget::UnRegisterMouseDownEvent(Engine::SceneObject* object, PointerCallback callback) {
    UnRegisterPointer(object, &PointerEventListener::OnDown, callback);
}
void ScrollViewWidget::RegisterMouseUpEvent(Engine::SceneObject* object, PointerCallback callback) {
    RegisterPointer(object, &PointerEventListener::OnUp, callback);
}
void ScrollViewWidget::UnRegisterMouseUpEvent(Engine::SceneObject* object, PointerCallback callback) {
    UnRegisterPointer(object, &PointerEventListener::OnUp, callback);
}
void ScrollViewWidget::RegisterMouseEnterEvent(Engine::SceneObject* object, PointerCallback callback) {
    RegisterPointer(object, &PointerEventListener::OnEnter, callback);
}
void ScrollViewWidget::UnRegisterMouseEnterEvent(Engine::SceneObject* object, PointerCallback callback) {
    UnRegisterPointer(object, &PointerEventListener::OnEnter, callback);
}
void ScrollViewWidget::RegisterMouseExitEvent(Engine::SceneObject* object, PointerCallback callback) {
    RegisterPointer(object, &PointerEventListener::OnExit, callback);
}
void ScrollViewWidget::UnRegisterMouseExitEvent(Engine::SceneObject* object, PointerCallback callback) {
    UnRegisterPointer(object, &PointerEventListener::OnExit, callback);
}

void ScrollViewWidget::Register() {
    Framework::RegisterType<ScrollViewWidget, Engine::Behaviour>("EngineFramework.ScrollViewWidget");
}

}  // namespace EngineFramework
