/*
 * Checks how events travel from publisher to handlers, and who owns them on the way. Publish
 * queues an event until the next update on the main thread, while PublishNow calls the handlers at
 * once on the calling thread. Events taken from the reference pool go back to it after delivery,
 * after a handler's exception or at shutdown, whereas events made by the caller are left
 * untouched. A listener that writes down what it receives makes order and repetition visible, and
 * the threaded tests count deliveries instead.
 */
#include "framework/module/FrameworkManager.h"
#include "framework/FrameworkTypes.h"
#include "framework/reference/ReferencePool.h"
#include "framework/event/EventManager.h"
#include "framework/event/EventPool.h"
#include "support/Throws.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

using Framework::Testing::MessageOf;

namespace Framework::Event {
namespace {

class Ping final : public IEventArgs {
public:
    static int EventId() { return EventIdOf<Ping>(); }
    int Id() const override { return EventId(); }
    // Sets the value back to 0 when the pool takes the record, which is also how a test can tell
    // that a caller's own event was never cleared.
    void Clear() override { value = 0; }

    // Hands out a record in use. Publishing passes it on to the manager, which returns it to the
    // pool; a record that is never published has to be released by whoever created it.
    static Ping* Create(int value) {
        Ping* e = ReferencePool::Acquire<Ping>();
        e->value = value;
        return e;
    }
    int value = 0;
};

class Pong final : public IEventArgs {
public:
    static int EventId() { return EventIdOf<Pong>(); }
    int Id() const override { return EventId(); }
    void Clear() override {}
};

// Records what it receives; its methods are the handlers under test.
class Listener {
public:
    IEventManager* manager = nullptr;
    std::vector<std::string> log;
    int republish = 0;

    void OnPing(Object*, IEventArgs& e) { log.push_back("ping " + std::to_string(static_cast<Ping&>(e).value)); }
    void OnPingAgain(Object*, IEventArgs& e) {
        log.push_back("again " + std::to_string(static_cast<Ping&>(e).value));
    }
    void OnPingOnce(Object*, IEventArgs& e) {
        log.push_back("once " + std::to_string(static_cast<Ping&>(e).value));
        // Changes the handler list in the middle of a delivery that is walking it.
        manager->Unsubscribe(Ping::EventId(), MakeDelegate<&Listener::OnPingOnce>(this));
    }
    void OnPingThrow(Object*, IEventArgs& e) {
        log.push_back("throw " + std::to_string(static_cast<Ping&>(e).value));
        throw std::runtime_error("handler failed");
    }
    void OnPingRepublish(Object*, IEventArgs& e) {
        const int value = static_cast<Ping&>(e).value;
        log.push_back("ping " + std::to_string(value));
        // The counter limits the chain: starting at 2, events 1 and 2 each publish a successor and
        // event 3 does not. Without the limit the update would never run out of events.
        if (republish-- > 0) manager->Publish(nullptr, Ping::Create(value + 1));
    }
    // The number is 1 for a Pong and 0 for anything else, so the log shows which event reached the
    // default handler.
    void OnAny(Object*, IEventArgs& e) { log.push_back("default " + std::to_string(e.Id() == Pong::EventId())); }
};

class EventManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterFrameworkTypes();
        manager = FrameworkManager::CreateManager<IEventManager>();
        ASSERT_NE(manager, nullptr);
        listener.manager = manager;
    }
    void TearDown() override { FrameworkManager::Shutdown(); }

    // Delegates made from the same method and listener compare equal, so a test can build one anew
    // to check for or remove an earlier subscription.
    template <auto Method>
    EventHandler H() {
        return MakeDelegate<Method>(&listener);
    }

    IEventManager* manager = nullptr;
    Listener listener;
};

using ::testing::ElementsAre;

// What the reference pool counts for one record type.
struct PoolCounts {
    int unused, using_, acquire, release, add;
    bool operator==(const PoolCounts&) const = default;
};
// Lets a failed comparison print the five counts by name instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const PoolCounts& c) {
    return out << "{unused " << c.unused << ", using " << c.using_ << ", acquire " << c.acquire << ", release "
               << c.release << ", add " << c.add << "}";
}
template <class T>
PoolCounts PoolCountsOf() {
    for (const ReferenceCollection* c : ReferencePool::Pools()) {
        if (&c->ReferenceType() == &TypeOf<T>()) {
            return {c->UnusedReferenceCount(), c->UsingReferenceCount(), c->AcquireReferenceCount(),
                    c->ReleaseReferenceCount(), c->AddReferenceCount()};
        }
    }
    // A type the pool has not met yet counts as zero throughout, so tests that compare counts
    // first create and release one record.
    return {};
}

TEST_F(EventManagerTest, IsTheRegistrysUpdateModuleAtItsPriority) {
    EXPECT_EQ(FrameworkManager::GetManager<IEventManager>(), manager);
    EXPECT_EQ(dynamic_cast<FrameworkModule*>(manager)->Priority(), -10);
    EXPECT_NE(Ping::EventId(), Pong::EventId());
    Ping* ping = Ping::Create(0);
    EXPECT_EQ(ping->Id(), Ping::EventId());
    // This event was never published, so the test itself has to give it back.
    ReferencePool::Release(ping);
}

TEST_F(EventManagerTest, SubscriptionRulesAndTheirMessages) {
    const int id = Ping::EventId();
    manager->Subscribe(id, H<&Listener::OnPing>());
    manager->Subscribe(id, H<&Listener::OnPingAgain>());
    // The same method may serve several ids; the duplicate rule applies within one id. That makes
    // two handlers for Ping and one for Pong, three in total.
    manager->Subscribe(Pong::EventId(), H<&Listener::OnPing>());
    EXPECT_EQ(MessageOf([&] { manager->Subscribe(id, H<&Listener::OnPing>()); }),
              "Event '" + std::to_string(id) + "' not allow duplicate handler.");
    EXPECT_EQ(MessageOf([&] { manager->Subscribe(id, EventHandler()); }), "Event handler is invalid.");
    EXPECT_EQ(MessageOf([&] { manager->Unsubscribe(id, EventHandler()); }), "Event handler is invalid.");
    EXPECT_EQ(MessageOf([&] { manager->Check(id, EventHandler()); }), "Event hander is invalid.");
    EXPECT_EQ(MessageOf([&] { manager->Publish(nullptr, nullptr); }), "Event is invalid.");
    EXPECT_EQ(MessageOf([&] { manager->PublishNow(nullptr, nullptr); }), "Event is invalid.");

    EXPECT_EQ(manager->Count(id), 2);
    EXPECT_EQ(manager->EventHandlerCount(), 3);
    EXPECT_TRUE(manager->Check(id, H<&Listener::OnPingAgain>()));
    manager->Unsubscribe(id, H<&Listener::OnPingAgain>());
    // Removing a handler that is already gone, or one under an id nobody subscribed to, is
    // accepted silently, so cleanup code may run twice.
    manager->Unsubscribe(id, H<&Listener::OnPingAgain>());
    manager->Unsubscribe(12345, H<&Listener::OnPing>());
    EXPECT_FALSE(manager->Check(id, H<&Listener::OnPingAgain>()));
    EXPECT_EQ(manager->Count(id), 1);
    EXPECT_EQ(manager->Count(12345), 0);
    EXPECT_EQ(manager->EventHandlers().at(id).size(), 1u);
}

TEST(EventPoolTest, ModesWithoutMultiOrNoHandler) {
    // Default is the strictest mode: an id takes one handler at most, and firing an event that
    // nobody handles raises an error. The manager allows both.
    EventPool<IEventArgs> pool(EventPoolMode::Default);
    Listener listener;
    const int id = Ping::EventId();
    pool.Subscribe(id, MakeDelegate<&Listener::OnPing>(&listener));
    EXPECT_EQ(MessageOf([&] { pool.Subscribe(id, MakeDelegate<&Listener::OnPingAgain>(&listener)); }),
              "Event '" + std::to_string(id) + "' not allow multi handler.");
    EXPECT_EQ(MessageOf([&] { pool.FireNow(nullptr, ReferencePool::Acquire<Pong>()); }),
              "Event '" + std::to_string(Pong::EventId()) + "' not allow no handler.");

    EventPool<IEventArgs> duplicates(EventPoolMode::AllowMultiHandler | EventPoolMode::AllowDuplicateHandler);
    duplicates.Subscribe(id, MakeDelegate<&Listener::OnPing>(&listener));
    duplicates.Subscribe(id, MakeDelegate<&Listener::OnPing>(&listener));
    // One event calls the handler twice, once for each subscription.
    duplicates.FireNow(nullptr, Ping::Create(1));
    EXPECT_THAT(listener.log, ElementsAre("ping 1", "ping 1"));
}

TEST_F(EventManagerTest, QueuedEventsArriveInUpdateAndGoBackToThePool) {
    manager->Subscribe(Ping::EventId(), H<&Listener::OnPing>());
    Ping* first = Ping::Create(1);
    manager->Publish(nullptr, first);
    manager->Publish(nullptr, Ping::Create(2));
    EXPECT_EQ(manager->EventCount(), 2);
    EXPECT_TRUE(listener.log.empty());

    FrameworkManager::Update(0, 0, 1);
    EXPECT_THAT(listener.log, ElementsAre("ping 1", "ping 2"));
    EXPECT_EQ(manager->EventCount(), 0);
    // Delivery ends the publisher's claim on the event. The next Create hands out the very same
    // record with a new value, so a pointer kept after publishing would soon show another event's
    // data.
    EXPECT_EQ(first->PoolState(), ReferenceState::Free);
    EXPECT_EQ(Ping::Create(9), first);
    ReferencePool::Release(first);
}

// An update goes on with events its own handlers add on the same thread, so a chain of three is
// delivered in one call and nothing is left in the queue.
TEST_F(EventManagerTest, EventsPublishedByHandlersArriveInTheSameUpdate) {
    listener.republish = 2;
    manager->Subscribe(Ping::EventId(), H<&Listener::OnPingRepublish>());
    manager->Publish(nullptr, Ping::Create(1));
    FrameworkManager::Update(0, 0, 1);
    EXPECT_THAT(listener.log, ElementsAre("ping 1", "ping 2", "ping 3"));
    EXPECT_EQ(manager->EventCount(), 0);
}

TEST_F(EventManagerTest, DefaultHandlerOnlyForIdsWithoutAList) {
    // Of the four events published here just the second is logged. The first comes before a
    // default handler is set, the third finds an empty list, and the fourth comes after the
    // default was cleared.
    manager->PublishNow(nullptr, ReferencePool::Acquire<Pong>());  // nobody: released silently
    manager->SetDefaultHandler(H<&Listener::OnAny>());
    manager->PublishNow(nullptr, ReferencePool::Acquire<Pong>());
    manager->Subscribe(Pong::EventId(), H<&Listener::OnPing>());
    // Unsubscribing the last handler leaves its empty list in place, and a list, even an empty
    // one, keeps the default handler from being called.
    manager->Unsubscribe(Pong::EventId(), H<&Listener::OnPing>());
    manager->PublishNow(nullptr, ReferencePool::Acquire<Pong>());  // an empty list: not the default
    manager->SetDefaultHandler(EventHandler());
    manager->PublishNow(nullptr, Ping::Create(3));
    EXPECT_THAT(listener.log, ElementsAre("default 1"));
}

// The handler behind the removed one must neither be skipped nor called twice: event 1 reaches
// both handlers, event 2 only the one that stayed.
TEST_F(EventManagerTest, SelfUnsubscribingHandlerRunsOnceForThatEvent) {
    manager->Subscribe(Ping::EventId(), H<&Listener::OnPingOnce>());
    manager->Subscribe(Ping::EventId(), H<&Listener::OnPing>());
    manager->PublishNow(nullptr, Ping::Create(1));
    manager->PublishNow(nullptr, Ping::Create(2));
    EXPECT_THAT(listener.log, ElementsAre("once 1", "ping 1", "ping 2"));
}

TEST_F(EventManagerTest, HandlerExceptionLeavesTheRestQueuedInOrder) {
    manager->Subscribe(Ping::EventId(), H<&Listener::OnPingThrow>());
    manager->Subscribe(Ping::EventId(), H<&Listener::OnPing>());
    Ping* failing = Ping::Create(1);
    manager->Publish(nullptr, failing);
    manager->Publish(nullptr, Ping::Create(2));
    manager->Publish(nullptr, Ping::Create(3));

    EXPECT_THROW(FrameworkManager::Update(0, 0, 1), std::runtime_error);
    // The throwing handler was subscribed first, so OnPing never sees event 1. That event is used
    // up and back in the pool, while 2 and 3 stay queued.
    EXPECT_THAT(listener.log, ElementsAre("throw 1"));
    EXPECT_EQ(manager->EventCount(), 2);
    EXPECT_EQ(failing->PoolState(), ReferenceState::Free);

    manager->Unsubscribe(Ping::EventId(), H<&Listener::OnPingThrow>());
    manager->Publish(nullptr, Ping::Create(4));
    FrameworkManager::Update(0, 0, 2);
    // The later event 4 joins behind those left over, so the publishing order survives the
    // exception.
    EXPECT_THAT(listener.log, ElementsAre("throw 1", "ping 2", "ping 3", "ping 4"));
}

TEST_F(EventManagerTest, ShutdownReturnsQueuedEventsAndForgetsHandlers) {
    manager->Subscribe(Ping::EventId(), H<&Listener::OnPing>());
    Ping* queued = Ping::Create(5);
    manager->Publish(nullptr, queued);
    // Shuts down the module alone, with an event still queued. Without the return to the pool
    // here, that record would count as in use for good.
    dynamic_cast<FrameworkModule*>(manager)->Shutdown();
    EXPECT_EQ(queued->PoolState(), ReferenceState::Free);
    EXPECT_EQ(manager->EventHandlerCount(), 0);
    EXPECT_EQ(manager->EventCount(), 0);
}

// An event its caller made is delivered like a pooled one and stays the
// caller's: never cleared, never taken into the reference pool.
TEST_F(EventManagerTest, CallerOwnedEventsAreDeliveredAndStayTheirs) {
    manager->Subscribe(Ping::EventId(), H<&Listener::OnPing>());
    // Makes sure a pool for Ping exists and holds a free record, so the counts taken next come
    // from a real pool and the last Create below needs no new record.
    ReferencePool::Release(Ping::Create(0));
    const PoolCounts before = PoolCountsOf<Ping>();

    Ping onStack;
    onStack.value = 4;
    manager->PublishNow(nullptr, &onStack);
    auto onHeap = std::make_unique<Ping>();
    onHeap->value = 5;
    manager->Publish(nullptr, onHeap.get());
    // The heap event is only borrowed by the queue, so it has to stay alive until this update has
    // delivered it.
    FrameworkManager::Update(0, 0, 1);
    EXPECT_THAT(listener.log, ElementsAre("ping 4", "ping 5"));
    EXPECT_EQ(onStack.value, 4);
    EXPECT_EQ(onHeap->value, 5);
    // Detached marks an object that did not come from the pool, in contrast to Free for one lying
    // unused in it.
    EXPECT_EQ(onStack.PoolState(), ReferenceState::Detached);
    EXPECT_EQ(PoolCountsOf<Ping>(), before);

    // Also when a handler throws, and when the manager shuts down with it
    // queued.
    manager->Subscribe(Ping::EventId(), H<&Listener::OnPingThrow>());
    EXPECT_THROW(manager->PublishNow(nullptr, &onStack), std::runtime_error);
    manager->Publish(nullptr, onHeap.get());
    dynamic_cast<FrameworkModule*>(manager)->Shutdown();
    // Values still at 4 and 5 show that Clear was not run on either path, since it would have set
    // them to 0.
    EXPECT_EQ(onStack.value, 4);
    EXPECT_EQ(onHeap->value, 5);
    EXPECT_EQ(PoolCountsOf<Ping>(), before);

    // The pool hands out its own record again, not the caller's.
    Ping* pooled = Ping::Create(6);
    EXPECT_NE(pooled, &onStack);
    EXPECT_NE(pooled, onHeap.get());
    ReferencePool::Release(pooled);
}

// A pooled event still goes back to the pool after delivery, now and queued.
TEST_F(EventManagerTest, PooledEventsGoBackToThePoolAfterDelivery) {
    manager->Subscribe(Ping::EventId(), H<&Listener::OnPing>());
    ReferencePool::Release(Ping::Create(0));
    const PoolCounts before = PoolCountsOf<Ping>();
    // The counts compared at the end rest on this: with one free record, each Create below reuses
    // it.
    ASSERT_EQ(before.unused, 1);
    Ping* now = Ping::Create(1);
    manager->PublishNow(nullptr, now);
    EXPECT_EQ(now->PoolState(), ReferenceState::Free);
    Ping* queued = Ping::Create(2);
    manager->Publish(nullptr, queued);
    FrameworkManager::Update(0, 0, 1);
    EXPECT_EQ(queued->PoolState(), ReferenceState::Free);
    // Two events mean two more acquires and two more releases. Nothing is added, because the
    // single record served both in turn, and none remains in use.
    EXPECT_EQ(PoolCountsOf<Ping>(), (PoolCounts{before.unused, 0, before.acquire + 2, before.release + 2, before.add}));
}

// Publishers on other threads while the main thread delivers and handlers
// run on whichever thread calls PublishNow.
TEST(EventManagerThreads, CrossThreadPublishAndPublishNow) {
    RegisterFrameworkTypes();
    IEventManager* manager = FrameworkManager::CreateManager<IEventManager>();
    // PublishNow runs the handler on several threads at the same moment, so the counts are atomic.
    // The event's value tells the two routes apart: 0 for queued, 1 for immediate. The main
    // thread's id is taken here, where the counter is built.
    struct Counter {
        std::atomic<int> queued{0};
        std::atomic<int> now{0};
        std::thread::id mainThread = std::this_thread::get_id();
        std::atomic<int> offMain{0};
        void OnPing(Object*, IEventArgs& e) {
            if (static_cast<Ping&>(e).value == 0) queued.fetch_add(1);
            else now.fetch_add(1);
            if (std::this_thread::get_id() != mainThread) offMain.fetch_add(1);
        }
    } counter;
    manager->Subscribe(Ping::EventId(), MakeDelegate<&Counter::OnPing>(&counter));

    constexpr int kThreads = 4;
    constexpr int kEach = 2000;
    // Holds the publishers back until the last one has been created, so that they really compete
    // with each other.
    std::atomic<bool> go{false};
    // Counts threads that have finished, not events.
    std::atomic<int> published{0};
    std::vector<std::thread> publishers;
    for (int t = 0; t < kThreads; ++t) {
        publishers.emplace_back([&] {
            while (!go.load()) std::this_thread::yield();
            for (int i = 0; i < kEach; ++i) {
                manager->Publish(nullptr, Ping::Create(0));
                manager->PublishNow(nullptr, Ping::Create(1));
            }
            published.fetch_add(1);
        });
    }
    go.store(true);
    // The main thread keeps delivering while the others publish, so the queue is filled and
    // emptied at the same time.
    int updates = 0;
    while (published.load() < kThreads) FrameworkManager::Update(0, 0, ++updates);
    // After the join nothing more can be published, which makes the queue length and the delivered
    // count add up to an exact total.
    for (auto& p : publishers) p.join();
    // Every event published is either delivered or still queued.
    EXPECT_EQ(manager->EventCount(), kThreads * kEach - counter.queued.load());
    FrameworkManager::Update(0, 0, ++updates);
    EXPECT_EQ(counter.queued.load(), kThreads * kEach);
    EXPECT_EQ(counter.now.load(), kThreads * kEach);
    // Four threads times 2000 gives 8000 immediate deliveries, each on its publisher's thread. An
    // exact match means that no queued event was delivered away from the main thread.
    EXPECT_EQ(counter.offMain.load(), kThreads * kEach);
    EXPECT_EQ(manager->EventCount(), 0);
    FrameworkManager::Shutdown();
}

// A publisher on another thread during an update is not blocked by it and
// its event waits for the next update.
TEST(EventManagerThreads, OtherThreadsEventsWaitForTheNextUpdate) {
    RegisterFrameworkTypes();
    IEventManager* manager = FrameworkManager::CreateManager<IEventManager>();
    struct Relay {
        IEventManager* manager;
        std::vector<int> seen;
        void OnPing(Object*, IEventArgs& e) {
            const int value = static_cast<Ping&>(e).value;
            seen.push_back(value);
            if (value != 7) return;
            // The handler waits for the other thread to finish publishing. If the update held a
            // lock that Publish needs, the join would never return. Event 8 leaves the handler one
            // line earlier, so it starts no further thread.
            std::thread([this] { manager->Publish(nullptr, Ping::Create(8)); }).join();
        }
    } relay{manager, {}};
    manager->Subscribe(Ping::EventId(), MakeDelegate<&Relay::OnPing>(&relay));
    manager->Publish(nullptr, Ping::Create(7));
    FrameworkManager::Update(0, 0, 1);
    EXPECT_EQ(relay.seen, std::vector<int>{7});
    // Event 8 is still queued although it was published before the update ended; an event
    // published by a handler on the updating thread would have been delivered in the same update.
    EXPECT_EQ(manager->EventCount(), 1);
    FrameworkManager::Update(0, 0, 2);
    EXPECT_EQ(relay.seen, (std::vector<int>{7, 8}));
    FrameworkManager::Shutdown();
}

}  // namespace
}  // namespace Framework::Event
