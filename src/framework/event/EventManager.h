/*
 * Joins the module lifecycle to an event pool: Init builds it, Update delivers the queued events
 * and Shutdown drops events and handlers. Subscriptions and publishing pass through to the same
 * pool.
 */
#pragma once

#include "framework/module/FrameworkModule.h"
#include "framework/module/IUpdateModule.h"
#include "framework/event/EventPool.h"
#include "framework/event/IEventManager.h"

#include <memory>

namespace Framework::Event {

// The registry's event manager: one event pool over IEventArgs that accepts
// ids without handlers and several handlers per id.
class EventManager final : public FrameworkModule, public IEventManager, public IUpdateModule {
public:
    int Priority() const override { return -10; }
    void Init() override;
    void InitDone() override {}
    void Shutdown() override;
    void Update(float elapseSeconds, float realElapseSeconds, int frameCount) override;

    int EventHandlerCount() const override;
    int EventCount() const override;
    // Returns a copy, so changing it does not affect the subscriptions.
    std::unordered_map<int, std::vector<EventHandler>> EventHandlers() const override;
    int Count(int id) const override;
    bool Check(int id, EventHandler handler) const override;
    void Subscribe(int id, EventHandler handler) override;
    void Unsubscribe(int id, EventHandler handler) override;
    void SetDefaultHandler(EventHandler handler) override;
    // An event the caller made itself must stay alive until the Update that delivers it.
    void Publish(Object* sender, IEventArgs* e) override;
    void PublishNow(Object* sender, IEventArgs* e) override;

private:
    // Null until Init, and the forwarding methods rely on it being set.
    std::unique_ptr<EventPool<IEventArgs>> mEventPool;
};

}  // namespace Framework::Event
