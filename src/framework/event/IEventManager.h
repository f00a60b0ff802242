#pragma once

#include "framework/base/Delegate.h"
#include "framework/base/Object.h"
#include "framework/event/IEventArgs.h"

#include <string_view>
#include <unordered_map>
#include <vector>

namespace Framework::Event {

// Two handlers are equal when they call the same function on the same object.
using EventHandler = Delegate<void(Object* sender, IEventArgs& e)>;

// The kernel's publish and subscribe hub. Publish queues an event from any
// thread for the next update on the main thread; PublishNow delivers it on
// the calling thread. Either way the event record goes back to the reference
// pool after delivery. Subscription belongs to the main thread.
class IEventManager {
public:
    static constexpr std::string_view FullName = "Framework.Event.IEventManager";
    virtual ~IEventManager() = default;

    virtual int EventHandlerCount() const = 0;
    virtual int EventCount() const = 0;
    virtual std::unordered_map<int, std::vector<EventHandler>> EventHandlers() const = 0;
    virtual int Count(int id) const = 0;
    virtual bool Check(int id, EventHandler handler) const = 0;
    virtual void Subscribe(int id, EventHandler handler) = 0;
    virtual void Unsubscribe(int id, EventHandler handler) = 0;
    virtual void SetDefaultHandler(EventHandler handler) = 0;
    virtual void Publish(Object* sender, IEventArgs* e) = 0;
    virtual void PublishNow(Object* sender, IEventArgs* e) = 0;
};

}  // namespace Framework::Event
