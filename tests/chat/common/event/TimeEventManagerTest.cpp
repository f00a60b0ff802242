/*
 * Checks timers that count down by the frame's time and fire on the update that takes them below
 * zero. A test registers actions, then calls Tick, which moves the manual clock, runs an engine
 * frame and updates the manager, in that order. Timers are held in static state together with the
 * counter that gives out handles, so the fixture resets the manager on both sides of each test.
 * Actions run inside Update, and an exception from one comes out of it.
 */
#include "chat/common/event/TimeEvent.h"

#include "platform/engine/EngineFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <vector>

namespace Lumenbay::Chat::Common::Event {
namespace {

class TimeEventManagerTest : public EngineTest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        TimeEventManager::Reset();
    }
    void TearDown() override {
        TimeEventManager::Reset();
        EngineFixture::TearDown();
    }

    // One frame of `ms` and the game's per-frame call.
    void Tick(int ms) {
        // The order matters: the frame takes its length from the clock, and the update then counts
        // the timers down by that length.
        clock.Advance(std::chrono::milliseconds(ms));
        Engine::RunFrame();
        TimeEventManager::Update();
    }

    std::vector<std::string> fired;
};

TEST_F(TimeEventManagerTest, FiresOnTheFrameThatTakesItBelowZero) {
    Tick(0);
    TimeEventManager::RegisterTimeEvent(0.5f, [this] { fired.push_back("a"); });
    const auto handle = TimeEventManager::RegisterTimeEvent(0.5f, [this] { fired.push_back("b"); });
    Tick(200);  // 0.3
    Tick(200);  // 0.1
    EXPECT_TRUE(fired.empty());
    Tick(200);  // -0.1, last registered first
    EXPECT_EQ(fired, (std::vector<std::string>{"b", "a"}));
    // A timer leaves the list when it has fired, so the next tick does not fire it again.
    EXPECT_FALSE(TimeEventManager::IsListed(handle));
    Tick(200);
    EXPECT_EQ(fired.size(), 2u);
}

TEST_F(TimeEventManagerTest, ExactlyZeroWaitsForANegativeValue) {
    // Leaves a frame length of zero, which the bare Update below works with. The timer of 0 then
    // stays at 0 and does not fire.
    Tick(0);
    TimeEventManager::RegisterTimeEvent(0.5f, [this] { fired.push_back("half"); });
    TimeEventManager::RegisterTimeEvent(0.0f, [this] { fired.push_back("zero"); });
    TimeEventManager::Update();  // a frame of no time
    EXPECT_TRUE(fired.empty());
    // 0 - 0.25 is below zero and fires; 0.5 - 0.25 leaves 0.25. Quarters are exact in a float, so
    // the next tick lands on 0 itself and not beside it.
    Tick(250);
    EXPECT_EQ(fired, (std::vector<std::string>{"zero"}));
    Tick(250);  // exactly 0
    EXPECT_EQ(fired.size(), 1u);
    Tick(250);
    EXPECT_EQ(fired, (std::vector<std::string>{"zero", "half"}));
}

TEST_F(TimeEventManagerTest, RemovingAnUnknownHandleChangesNothing) {
    Tick(0);
    const auto kept = TimeEventManager::RegisterTimeEvent(0.1f, [this] { fired.push_back("kept"); });
    // A flag that was not given out since the reset. The cast is needed because the sum is an int.
    TimeEventManager::RemoveTimeEvent(TimeEventHandle{static_cast<std::int16_t>(kept.flag + 5)});
    TimeEventManager::RemoveTimeEvent(TimeEventHandle::DefaultTimeHandle());
    const auto gone = TimeEventManager::RegisterTimeEvent(0.1f, [this] { fired.push_back("gone"); });
    TimeEventManager::RemoveTimeEvent(gone);
    // Takes 0.1 to -0.1, enough to fire both timers had the second not been removed.
    Tick(200);
    EXPECT_EQ(fired, (std::vector<std::string>{"kept"}));
}

TEST_F(TimeEventManagerTest, ChangesDuringAnUpdateCountFromTheNextOne) {
    Tick(0);
    TimeEventManager::RegisterTimeEvent(0.1f, [this] {
        fired.push_back("first");
        // With 0.0 and a frame of 200 ms this timer would fall below zero at once if the running
        // update counted it. It fires one tick later instead.
        TimeEventManager::RegisterTimeEvent(0.0f, [this] { fired.push_back("added"); });
    });
    Tick(200);
    EXPECT_EQ(fired, (std::vector<std::string>{"first"}));
    Tick(200);
    EXPECT_EQ(fired, (std::vector<std::string>{"first", "added"}));
}

TEST_F(TimeEventManagerTest, AThrowingActionStaysListed) {
    Tick(0);
    int calls = 0;
    const auto handle = TimeEventManager::RegisterTimeEvent(0.1f, [&] {
        // Throws on the first call only, so the second one can complete and take the timer off the
        // list.
        if (++calls == 1) throw std::runtime_error("once");
    });
    // Tick is not used here, because the Update itself has to stand inside EXPECT_THROW.
    clock.Advance(std::chrono::milliseconds(200));
    Engine::RunFrame();
    EXPECT_THROW(TimeEventManager::Update(), std::runtime_error);
    EXPECT_TRUE(TimeEventManager::IsListed(handle));
    // No new frame is needed: the timer is already below zero and is tried again by the next
    // update.
    TimeEventManager::Update();
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(TimeEventManager::IsListed(handle));
}

TEST_F(TimeEventManagerTest, HandlesWrapAndSkipFlagsInUse) {
    // The first flag is 1 because the reset in SetUp restarts the counter. Without that, the
    // numbers below would depend on the tests run before.
    EXPECT_EQ(TimeEventHandle::CreateHandle().flag, 1);
    // Needs no action, since no update runs in this test. It only has to keep flag 2 in use.
    const auto live = TimeEventManager::RegisterTimeEvent(100.0f, nullptr);  // flag 2
    ASSERT_EQ(live.flag, 2);
    std::int16_t last = live.flag;
    // Walk the counter round to just before 2 again.
    for (int i = 0; i < 65533; ++i) last = TimeEventHandle::CreateHandle().flag;
    EXPECT_EQ(last, 0);  // -1 was passed over
    EXPECT_EQ(TimeEventHandle::CreateHandle().flag, 1);
    EXPECT_EQ(TimeEventHandle::CreateHandle().flag, 3);  // 2 is still listed
    EXPECT_TRUE(TimeEventHandle{5}.Equals(TimeEventHandle{5}));
    EXPECT_FALSE(TimeEventHandle{5}.Equals(TimeEventHandle::DefaultTimeHandle()));
}

}  // namespace
}  // namespace Lumenbay::Chat::Common::Event
