/*
 * Declares the base that list items derive from, with overridable hooks around a fixed life cycle.
 * The owner calls Init once, then Refresh for each element the item is to show, and Release at the
 * end; these lead to OnInit, OnRefresh and OnRelease. Registrations made in between are kept in
 * the three records below until Release. Subclasses override the hooks and leave Init and Release
 * alone, as these two are not virtual.
 */
#pragma once

#include "framework/base/Delegate.h"
#include "framework/base/Type.h"
#include "framework/event/IEventManager.h"
#include "framework/module/FrameworkManager.h"
#include "platform/engine/object/Behaviour.h"
#include "platform/engine/object/Camera.h"
#include "platform/engine/object/EngineObject.h"
#include "platform/engine/object/SceneObject.h"
#include "platform/ui/controls/Button.h"
#include "ui/IUIManager.h"
#include "ui/engine/input/PointerEventListener.h"

#include <any>
#include <map>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace EngineFramework {

// The base of the items of a recycling scroll view: the view binds an
// element by calling Refresh. Subclasses get the UI objects' shortcuts to
// the UI manager, the event manager and pointer events; what they register
// is undone at Release.
class ScrollViewWidget : public Engine::Behaviour {
public:
    using EventHandler = Framework::Event::EventHandler;
    using ButtonCallback = Framework::Delegate<void()>;
    using PointerCallback = PointerEventListener::Callback::Handler;

    // Once per item object.
    void Init();
    // Calls after the first return at once, so an explicit call and the later OnDestroy can both
    // happen.
    void Release();
    // Called again whenever the item is recycled, so OnRefresh must overwrite everything the
    // previous element left on screen.
    void Refresh(const std::any& data) { OnRefresh(data); }
    bool IsReleased() const noexcept { return mDestroyed; }

    static void Register();

protected:
    // A subclass that overrides this must call it, or its registrations outlive the item.
    void OnDestroy() override;
    // Runs with the managers fetched and the records in place, so it is the place to register
    // events.
    virtual void OnInit() {}
    // The data comes as std::any, and the subclass has to cast it to the element type of the list
    // it is used in.
    virtual void OnRefresh(const std::any& /*data*/) {}
    // Runs once, after the registrations were undone.
    virtual void OnRelease() {}

    // Shortcuts: each forwards only while the framework registry is valid.
    template <class W, class... Args>
    int OpenWindow(Args&&... args) {
        Framework::UI::IUIManager* ui = ValidUIManager();
        return ui ? ui->template OpenWindow<W>(std::forward<Args>(args)...) : -1;
    }
    template <class... Args>
    int OpenWindow(const Framework::Type& type, Args&&... args) {
        Framework::UI::IUIManager* ui = ValidUIManager();
        return ui ? ui->OpenWindow(type, std::forward<Args>(args)...) : -1;
    }
    void CloseWindow(int id);
    void CloseWindow(Framework::UI::IUIWindow* window);
    void CloseGroup(std::string_view groupName);
    void CloseAllWindows();
    Framework::UI::IUIWindow* GetWindow(int id) const;
    Framework::UI::IUIWindow* GetWindow(std::string_view packageName, std::string_view assetName,
                                        std::string_view groupName) const;
    Framework::UI::IUIWindow* GetWindow(std::string_view assetName, std::string_view groupName) const;
    std::vector<Framework::UI::IUIWindow*> GetWindows(std::string_view packageName, std::string_view assetName,
                                                      std::string_view groupName) const;
    std::vector<Framework::UI::IUIWindow*> GetWindows(std::string_view assetName, std::string_view groupName) const;
    void FocusWindow(Framework::UI::IUIWindow* window, std::any userData);
    void FocusWindow(int id, std::any userData);
    void Lock();
    void UnLock();
    bool IsLocked() const;
    void Publish(Framework::Object* sender, Framework::Event::IEventArgs* e);
    void PublishNow(Framework::Object* sender, Framework::Event::IEventArgs* e);
    Engine::Camera* Camera() const;

    // Recorded so that Release undoes them. A handler subscribed twice is
    // recorded twice (the event manager refuses the second).
    void Subscribe(int id, EventHandler handler);
    void Unsubscribe(int id, EventHandler handler);
    // These add to what is there.
    void RegisterButtonClickEvent(Engine::SceneObject* object, ButtonCallback callback);
    // A null object or button is ignored by the register and unregister methods.
    void RegisterButtonClickEvent(Engine::UI::Button* button, ButtonCallback callback);
    void UnRegisterButtonClickEvent(Engine::UI::Button* button, ButtonCallback callback);
    void RegisterClickEvent(Engine::SceneObject* object, PointerCallback callback);
    void UnRegisterClickEvent(Engine::SceneObject* object, PointerCallback callback);
    void RegisterMouseDownEvent(Engine::SceneObject* object, PointerCallback callback);
    void UnRegisterMouseDownEvent(Engine::SceneObject* object, PointerCallback callback);
    void RegisterMouseUpEvent(Engine::SceneObject* object, PointerCallback callback);
    void UnRegisterMouseUpEvent(Engine::SceneObject* object, PointerCallback callback);
    void RegisterMouseEnterEvent(Engine::SceneObject* object, PointerCallback callback);
    void UnRegisterMouseEnterEvent(Engine::SceneObject* object, PointerCallback callback);
    void RegisterMouseExitEvent(Engine::SceneObject* object, PointerCallback callback);
    void UnRegisterMouseExitEvent(Engine::SceneObject* object, PointerCallback callback);

private:
    Framework::UI::IUIManager* ValidUIManager() const;
    Framework::Event::IEventManager* ValidEventManager() const;
    // Both templates are defined in the source file, so they can only be used there; subclasses go
    // through the named methods above.
    template <class Slot>
    void RegisterPointer(Engine::SceneObject* object, Slot slot, PointerCallback callback);
    template <class Slot>
    void UnRegisterPointer(Engine::SceneObject* object, Slot slot, PointerCallback callback);

    // Both flags go from false to true once and are not reset, so a released item cannot be
    // initialised again.
    bool mInited = false;
    bool mDestroyed = false;
    // The records are null before Init, unless something was registered earlier, and null again
    // after Release.
    std::unique_ptr<std::vector<Engine::WeakRef<Engine::UI::Button>>> mButtons;
    std::unique_ptr<std::vector<Engine::WeakRef<PointerEventListener>>> mPointerEventListeners;
    // Handlers by event id, in the order they were subscribed.
    std::unique_ptr<std::map<int, std::vector<EventHandler>>> mEvents;
    // Neither manager is owned here. Both are fetched in Init and are null until then.
    Framework::Event::IEventManager* mEventManager = nullptr;
    Framework::UI::IUIManager* mUIManager = nullptr;
};

}  // namespace EngineFramework
