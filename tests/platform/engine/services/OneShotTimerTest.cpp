/*
 * Checks one-shot timers in both of their modes. In manual mode nothing runs until the test moves
 * a manual clock and calls FireDue, which runs the due callbacks and returns their number.
 * Otherwise a timer thread runs them, and the tests look at cancelling from another thread and at
 * how that thread sleeps. Due times follow the installed framework clock, so moving or replacing
 * it can make a timer due.
 */
#include "platform/engine/services/OneShotTimer.h"

#include "framework/base/Clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace Engine {
namespace {

using namespace std::chrono_literals;

class OneShotTimerTest : public ::testing::Test {
protected:
    // Installs the manual clock before SetUp, so every timer of a test takes its due time from it.
    OneShotTimerTest() : mScoped(clock) {}
    void SetUp() override { OneShotTimer::SetManual(true); }
    void TearDown() override {
        // An hour exceeds every delay used with this fixture, so a timer still pending fires here
        // and does not leak into the next test. This has to happen before manual mode ends.
        clock.Advance(std::chrono::hours(1));
        OneShotTimer::FireDue();
        OneShotTimer::SetManual(false);
    }

    Framework::ManualClock clock;

private:
    // Declared after the clock it refers to, so it is destroyed first.
    Framework::ScopedClock mScoped;
};

TEST_F(OneShotTimerTest, ManualTimersFireWhenDueInDueOrder) {
    std::vector<int> fired;
    // Started out of order on purpose: the pushed numbers 0 to 3 follow the due times, not the
    // order of the calls.
    auto late = OneShotTimer::Start(300, [&] { fired.push_back(3); });
    auto early = OneShotTimer::Start(100, [&] { fired.push_back(1); });
    auto cancelled = OneShotTimer::Start(200, [&] { fired.push_back(2); });
    // A negative delay is due at once. Dropping the returned handle does not cancel the timer.
    OneShotTimer::Start(-5, [&] { fired.push_back(0); });
    cancelled.Cancel();
    EXPECT_EQ(OneShotTimer::FireDue(), 1);
    // 99 ms is one short of the early timer's 100 ms; the next step of 1 ms reaches it exactly,
    // and due means at or past the time.
    clock.Advance(99ms);
    EXPECT_EQ(OneShotTimer::FireDue(), 0);
    EXPECT_TRUE(early.Pending());
    clock.Advance(1ms);
    EXPECT_EQ(OneShotTimer::FireDue(), 1);
    EXPECT_FALSE(early.Pending());
    clock.Advance(1s);
    // The clock now stands at 1100 ms, past 200 and 300, but the cancelled timer is gone and only
    // the late one counts.
    EXPECT_EQ(OneShotTimer::FireDue(), 1);
    EXPECT_EQ(fired, (std::vector<int>{0, 1, 3}));
    EXPECT_FALSE(cancelled.Pending());
    late.Cancel();  // after it ran: nothing
}

// A timer thread runs the expiries; a cancel waits out a running one.
class OneShotTimerThreads : public ::testing::Test {};

TEST_F(OneShotTimerThreads, ExpiriesRunOnTheTimerThreadAndCancelWaitsForThem) {
    std::atomic<bool> started{false}, finished{false};
    std::atomic<std::thread::id> runner{};
    auto handle = OneShotTimer::Start(5, [&] {
        runner = std::this_thread::get_id();
        // Set before the sleep, so the test can cancel while the callback is still running.
        started = true;
        std::this_thread::sleep_for(50ms);
        finished = true;
    });
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!started && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(started);
    handle.Cancel();
    // Holds only because Cancel blocked through the 50 ms sleep. The callback writes to locals of
    // this test, so returning earlier would be dangerous for callers like this one.
    EXPECT_TRUE(finished);
    EXPECT_NE(runner.load(), std::this_thread::get_id());

    std::atomic<int> ran{0};
    auto never = OneShotTimer::Start(20, [&] { ++ran; });
    never.Cancel();
    // Three times the delay of 20 ms, so a timer that survived its cancel would have fired by now.
    std::this_thread::sleep_for(60ms);
    EXPECT_EQ(ran, 0);
}

// Counts the timer thread's looks at the clock; otherwise a manual clock.
class CountingClock final : public Framework::Clock {
public:
    std::int64_t MonotonicNanoseconds() const override {
        ++reads;
        return inner.MonotonicNanoseconds();
    }
    std::int64_t UnixMilliseconds() const override { return inner.UnixMilliseconds(); }

    // Mutable because the const clock read counts itself, and atomic because the timer thread
    // reads while the test resets it.
    mutable std::atomic<int> reads{0};
    Framework::ManualClock inner;
};

// Waits (bounded) until `done`.
bool Eventually(const std::atomic<bool>& done) {
    // Uses the real steady clock, since the framework clock is under the test's control and may
    // stand still.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!done && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
    return done;
}

TEST_F(OneShotTimerThreads, TheThreadSleepsUntilTheClockMovesOrIsReplaced) {
    CountingClock counting;
    Framework::ManualClock later;
    later.Advance(10h);
    std::atomic<bool> moved{false}, replaced{false};
    {
        Framework::ScopedClock scoped(counting);
        auto far = OneShotTimer::Start(3'600'000, [&] { moved = true; });
        // Gives the thread time to take in the new timer and go to sleep, so those first reads are
        // not counted.
        std::this_thread::sleep_for(100ms);
        counting.reads = 0;
        // Nothing is due for an hour: the thread does not poll meanwhile.
        std::this_thread::sleep_for(100ms);
        // Leaves room for a stray wake-up, while polling every few milliseconds would give far
        // more reads in 100 ms.
        EXPECT_LE(counting.reads.load(), 2);
        EXPECT_FALSE(moved);
        // Moving the clock alone must wake the thread; nothing else is called.
        counting.inner.Advance(1h);
        EXPECT_TRUE(Eventually(moved));

        OneShotTimer::Start(3'600'000, [&] { replaced = true; });
        // This timer is due 2 h after the counting clock's start, and that clock stays at 1 h. The
        // replacement stands at 10 h, so the swap itself makes the timer due.
        Framework::ScopedClock replacement(later);
        EXPECT_TRUE(Eventually(replaced));
    }
}

}  // namespace
}  // namespace Engine
