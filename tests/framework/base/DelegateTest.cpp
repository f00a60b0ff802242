/*
 * Exercises single delegates and multicast events by what their handlers write to a log or add to
 * a counter. The fixture points gLog at its own vector while a test runs, so free functions can
 * write to the same log as Listener methods. Most tests raise an event and compare the whole log,
 * which checks both which handlers ran and in what order. The last test does without the fixture
 * and changes one event from several threads while others raise it.
 */
#include "framework/base/Delegate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Framework {
namespace {

// Free functions carry no instance, so they reach the log through this pointer. It is null outside
// a DelegateTest, and FreeA or FreeB would then dereference null.
std::vector<std::string>* gLog = nullptr;
void FreeA(int v) { gLog->push_back("A" + std::to_string(v)); }
void FreeB(int v) { gLog->push_back("B" + std::to_string(v)); }

struct Listener {
    std::string name;
    std::vector<std::string>* log;
    void OnValue(int v) { log->push_back(name + std::to_string(v)); }
    void OnOther(int v) { log->push_back(name + "!" + std::to_string(v)); }
};

class DelegateTest : public ::testing::Test {
protected:
    void SetUp() override { gLog = &log; }
    void TearDown() override { gLog = nullptr; }
    std::vector<std::string> log;
};

TEST_F(DelegateTest, EqualityIsFunctionAndInstance) {
    Listener x{"x", &log}, y{"y", &log};
    auto xv = MakeDelegate<&Listener::OnValue>(&x);
    EXPECT_EQ(xv, MakeDelegate<&Listener::OnValue>(&x));
    EXPECT_FALSE(xv == MakeDelegate<&Listener::OnValue>(&y));
    EXPECT_FALSE(xv == MakeDelegate<&Listener::OnOther>(&x));
    EXPECT_EQ(Delegate<void(int)>(&FreeA), Delegate<void(int)>(&FreeA));
    EXPECT_FALSE(Delegate<void(int)>(&FreeA) == Delegate<void(int)>(&FreeB));
    xv(3);
    EXPECT_EQ(log, (std::vector<std::string>{"x3"}));
}

TEST_F(DelegateTest, RemoveByEqualityTakesLastOccurrence) {
    MulticastDelegate<void(int)> event;
    Listener x{"x", &log};
    event.Add(&FreeA);
    event.Add(MakeDelegate<&Listener::OnValue>(&x));
    event.Add(&FreeA);
    // The handlers are A, x, A at this point. Taking the last one leaves A1, x1 in the log; taking
    // the first would give x1, A1.
    EXPECT_TRUE(event.Remove(&FreeA));
    event.Invoke(1);
    EXPECT_EQ(log, (std::vector<std::string>{"A1", "x1"}));
    EXPECT_TRUE(event.Remove(MakeDelegate<&Listener::OnValue>(&x)));
    EXPECT_FALSE(event.Remove(MakeDelegate<&Listener::OnValue>(&x)));
    EXPECT_EQ(event.Count(), 1u);
}

TEST_F(DelegateTest, CapturedLambdaRemovedByToken) {
    MulticastDelegate<void(int)> event;
    int sum = 0;
    auto t1 = event.Add([&sum](int v) { sum += v; });
    auto t2 = event.Add([&sum](int v) { sum += 10 * v; });
    // The first raise adds 1 + 10 = 11. With t1 gone the second adds only 10, which makes 21.
    event.Invoke(1);
    EXPECT_EQ(sum, 11);
    EXPECT_TRUE(event.Remove(t1));
    EXPECT_FALSE(event.Remove(t1));
    event.Invoke(1);
    EXPECT_EQ(sum, 21);
    EXPECT_TRUE(event.HasHandlers());
    EXPECT_TRUE(event.Remove(t2));
    EXPECT_TRUE(event.Empty());
    EXPECT_FALSE(event.HasHandlers());
    event.Add([](int) {});
    event.Clear();
    EXPECT_FALSE(event.HasHandlers());
}

TEST_F(DelegateTest, ScopedSubscriptionRemovesOnDestruction) {
    MulticastDelegate<void(int)> event;
    Listener x{"x", &log};
    {
        auto sub = event.Subscribe(MakeDelegate<&Listener::OnValue>(&x));
        auto sub2 = event.Subscribe([this](int v) { log.push_back("l" + std::to_string(v)); });
        event.Invoke(1);
        // The move empties sub but must not unsubscribe, so x2 is still logged. Both handlers go
        // when moved and sub2 are destroyed at the closing brace.
        Subscription moved = std::move(sub);
        EXPECT_FALSE(sub);
        event.Invoke(2);
    }
    event.Invoke(3);
    EXPECT_EQ(log, (std::vector<std::string>{"x1", "l1", "x2", "l2"}));
}

TEST_F(DelegateTest, ASubscriptionOutlivingItsListLetsGoQuietly) {
    using Event = MulticastDelegate<void(int)>;
    Listener x{"x", &log};
    const auto handler = MakeDelegate<&Listener::OnValue>(&x);
    auto first = std::make_unique<Event>();
    Subscription byHandler = first->Subscribe(handler);
    Subscription byToken = first->Subscribe([](int) {});
    first.reset();
    // Often placed where the first one was.
    auto second = std::make_unique<Event>();
    // An equal handler now sits in a list that may have the old address. A subscription that knew
    // its list by address alone would remove it in Reset, and x1 would be missing.
    second->Add(handler);
    byHandler.Reset();
    byToken.Reset();
    second->Invoke(1);
    EXPECT_EQ(log, (std::vector<std::string>{"x1"}));
}

TEST_F(DelegateTest, RaiseUsesSnapshotWhenHandlersChangeTheList) {
    MulticastDelegate<void(int)> event;
    // Declared ahead of the lambda, which captures it by reference and reads it only during a
    // raise, after Add has stored the token.
    MulticastDelegate<void(int)>::Token self = 0;
    self = event.Add([&](int v) {
        log.push_back("self" + std::to_string(v));
        event.Remove(self);
        event.Add(&FreeB);
    });
    event.Invoke(1);  // the added handler waits for the next raise
    event.Invoke(2);
    EXPECT_EQ(log, (std::vector<std::string>{"self1", "B2"}));
}

TEST_F(DelegateTest, ExceptionStopsRaiseAndReachesCaller) {
    MulticastDelegate<void(int)> event;
    event.Add([](int) { throw std::runtime_error("boom"); });
    event.Add(&FreeA);
    EXPECT_THROW(event.Invoke(1), std::runtime_error);
    EXPECT_TRUE(log.empty());
}

TEST(EventThreads, ConcurrentSubscribeAndRaise) {
    MulticastDelegate<void(int)> event;
    std::atomic<long> calls{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> raisers;
    for (int i = 0; i < 3; ++i)
        raisers.emplace_back([&] {
            while (!stop) event.Invoke(1);
        });
    std::vector<std::thread> subscribers;
    for (int i = 0; i < 3; ++i)
        subscribers.emplace_back([&] {
            for (int k = 0; k < 2000; ++k) {
                // Each thread removes just the token it added, so the event must end up empty. How
                // often a handler gets called depends on timing, so no check is made on calls.
                auto token = event.Add([&calls](int v) { calls += v; });
                event.Remove(token);
            }
        });
    for (auto& t : subscribers) t.join();
    // Set only after the subscribers are joined, so that raises overlap their adds and removes.
    // The raisers are joined before the event is inspected.
    stop = true;
    for (auto& t : raisers) t.join();
    EXPECT_TRUE(event.Empty());
    EXPECT_FALSE(event.HasHandlers());
}

}  // namespace
}  // namespace Framework
