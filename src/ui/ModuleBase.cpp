/*
 * Binds a module to the event manager and forwards its event calls there, so Init has to run
 * before the first of them.
 */
#include "ui/ModuleBase.h"

#include "framework/module/FrameworkManager.h"

namespace Framework::UI {

void ModuleBase::Init() {
    // Fetched before OnInit, so that the hook can already subscribe.
    mEventManager = FrameworkManager::GetManager<Event::IEventManager>();
    OnInit();
}

void ModuleBase::Destroy() { OnDestroy(); }

void ModuleBase::Subscribe(int id, Event::EventHandler handler) { mEventManager->Subscribe(id, handler); }
void ModuleBase::Unsubscribe(int id, Event::EventHandler handler) { mEventManager->Unsubscribe(id, handler); }
void ModuleBase::Publish(Object* sender, Event::IEventArgs* e) { mEventManager->Publish(sender, e); }
void ModuleBase::PublishNow(Object* sender, Event::IEventArgs* e) { mEventManager->PublishNow(sender, e); }

}  // namespace Framework::UI
