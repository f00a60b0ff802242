/*
 * Forwards each call to one EventPool, which does the queuing, locking and delivery. Init creates
 * the pool and must run before the other calls. Publish leaves an event for Update to deliver,
 * while PublishNow runs the handlers before it returns.
 */
#include "framework/event/EventManager.h"

namespace Framework::Event {

void EventManager::Init() {
    // AllowDuplicateHandler is left out, so subscribing the same handler twice to one id throws.
    mEventPool = std::make_unique<EventPool<IEventArgs>>(EventPoolMode::AllowNoHandler | EventPoolMode::AllowMultiHandler);
}

// The pool is emptied but kept, so later calls still find an object.
void EventManager::Shutdown() { mEventPool->Shutdown(); }

void EventManager::Update(float, float, int) { mEventPool->Update(); }

int EventManager::EventHandlerCount() const { return mEventPool->EventHandlerCount(); }

int EventManager::EventCount() const { return mEventPool->EventCount(); }

std::unordered_map<int, std::vector<EventHandler>> EventManager::EventHandlers() const {
    return mEventPool->EventHandlers();
}

int EventManager::Count(int id) const { return mEventPool->Count(id); }

bool EventManager::Check(int id, EventHandler handler) const { return mEventPool->Check(id, handler); }

void EventManager::Subscribe(int id, EventHandler handler) { mEventPool->Subscribe(id, handler); }

void EventManager::Unsubscribe(int id, EventHandler handler) { mEventPool->Unsubscribe(id, handler); }

void EventManager::SetDefaultHandler(EventHandler handler) { mEventPool->SetDefaultHandler(handler); }

void EventManager::Publish(Object* sender, IEventArgs* e) { mEventPool->Fire(sender, e); }

void EventManager::PublishNow(Object* sender, IEventArgs* e) { mEventPool->FireNow(sender, e); }

}  // namespace Framework::Event
