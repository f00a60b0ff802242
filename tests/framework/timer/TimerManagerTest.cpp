/*
 * Checks when timers fire, how their ids are given out and when their records go back to the pool.
 * Timers belong to one of three groups, ticked by Update, LateUpdate and the end of the frame.
 * Creating or removing a timer only takes effect when its group next ticks, so many tests step a
 * frame before they look. A driver supplies frames of fixed length, and callbacks note the frame
 * number they fired in, so timing can be compared as lists of frames. The fixture makes a new
 * manager for each test and shuts the framework down afterwards, so ids start over.
 */
#include "framework/module/FrameworkManager.h"
#include "framework/FrameworkTypes.h"
#include "framework/reference/ReferencePool.h"
#include "framework/timer/TimerIdSequence.h"
#include "framework/timer/TimerManager.h"
#include "support/FrameDriver.h"
#include "support/RecordingLogHelper.h"
#include "support/Throws.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <stdexcept>
#include <vector>

using Framework::Testing::MessageOf;

namespace Framework {
namespace {

using ::testing::ElementsAre;

class TimerManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterFrameworkTypes();
        timers = FrameworkManager::CreateManager<ITimerManager>();
        ASSERT_NE(timers, nullptr);
    }
    void TearDown() override { FrameworkManager::Shutdown(); }

    // A callback that notes the frame it fired in.
    TimerCallback Note(std::vector<int>& frames) {
        // The vector is captured by reference, so it has to outlive every tick in which the timer
        // may fire.
        return [this, &frames] { frames.push_back(driver.FrameCount()); };
    }

    ITimerManager* timers = nullptr;
    // Gives access to the concrete class, whose Create and two-argument Has are used beside the
    // interface.
    TimerManager& Manager() { return *dynamic_cast<TimerManager*>(timers); }
    // Frames of 40 ms unless a test changes it.
    Testing::FrameDriver driver{0.04f};
    Testing::ScopedRecordingLog log;
};

TEST_F(TimerManagerTest, IdsPerGroupAndRemovalByGroup) {
    EXPECT_EQ(dynamic_cast<FrameworkModule*>(timers)->Priority(), -11);
    const auto noop = [] {};
    // The remainder of an id divided by 3 names its group: 3, 6 and 9 belong to Update, 4 to
    // LateUpdate and 5 to the end of the frame. Each group counts on by 3 by itself, so ids never
    // clash between groups.
    EXPECT_EQ(timers->CreateTimeout(noop, 10), 3);
    EXPECT_EQ(timers->CreateTimeout(noop, 10), 6);
    EXPECT_EQ(timers->CreateFrameTimeout(noop, 1), 9);
    EXPECT_EQ(timers->CreateTimer(noop, TimeSpan::Create(1, 0, 10, TimerGroup::LateUpdate)), 4);
    EXPECT_EQ(Manager().Create(TimerGroup::EndOfFrame, false, 10, 1, 0, noop), 5);

    EXPECT_EQ(timers->Count(), 0);  // pending until their groups tick
    EXPECT_FALSE(timers->Has(4));
    FrameworkManager::Update(0, 0, 1);
    // The frame timer with delay 1 fires in this tick and is still counted, because a finished
    // timer is taken out at its group's next tick.
    EXPECT_EQ(timers->Count(), 3);
    FrameworkManager::LateUpdate(0, 0);
    EXPECT_TRUE(timers->Has(4));

    timers->RemoveTimer(4);
    // Neither a negative id nor one that was never given out is an error.
    timers->RemoveTimer(-4);
    timers->RemoveTimer(1000);
    const TimerManager::TimersGroup* group = nullptr;
    EXPECT_TRUE(Manager().Has(4, &group));
    // An Update tick does not carry out a removal in the LateUpdate group, so timer 4 stays until
    // the LateUpdate below.
    FrameworkManager::Update(0, 0, 2);
    EXPECT_TRUE(timers->Has(4));
    FrameworkManager::LateUpdate(0, 0);
    EXPECT_FALSE(timers->Has(4));
    EXPECT_FALSE(Manager().Has(-3, &group));
    EXPECT_EQ(group, nullptr);
}

TEST(TimerIdSequenceTest, WrapsBeforeTheLimitAndSkipsIdsInUse) {
    constexpr int kMax = std::numeric_limits<int>::max();  // 3 * 715827882 + 1
    TimerIdSequence group1(1, kMax - 3);
    const std::set<int> inUse = {1, 7};
    auto used = [&](int id) { return inUse.count(id) > 0; };
    std::vector<int> ids;
    for (int i = 0; i < 4; ++i) ids.push_back(group1.Next(used));
    // After 2147483644 and 2147483647 another step of 3 would overflow, so the sequence starts
    // over at 1. That id is in use and gives way to 4; then 7 is in use and gives way to 10.
    EXPECT_THAT(ids, ElementsAre(kMax - 3, kMax, 4, 10));

    // The largest id differs for each group: 2147483646 for group 0 and 2147483645 for group 2.
    // Both return to their own group number, so the remainder by 3 holds across the wrap.
    TimerIdSequence group0(0, kMax - 1);
    EXPECT_EQ(group0.Next([](int) { return false; }), kMax - 1);
    EXPECT_EQ(group0.Next([](int) { return false; }), 0);
    TimerIdSequence group2(2, kMax - 2);
    EXPECT_EQ(group2.Next([](int) { return false; }), kMax - 2);
    EXPECT_EQ(group2.Next([](int) { return false; }), 2);
}

TEST_F(TimerManagerTest, TimeoutOverFortyMillisecondFrames) {
    std::vector<int> fired;
    const int id = timers->CreateTimeout(Note(fired), 100);
    driver.Step(3);
    // The time adds up to 40, 80 and 120 ms, so 100 ms is first reached in frame 3.
    EXPECT_THAT(fired, ElementsAre(3));
    EXPECT_TRUE(timers->Has(id));
    driver.Step();
    EXPECT_FALSE(timers->Has(id));
    EXPECT_THAT(fired, ElementsAre(3));

    // The remainder carries over: 20 ms left after the first firing.
    std::vector<int> repeating;
    Manager().Create(false, 100, -1, 100, Note(repeating));
    driver.Step(10);
    // Starts after frame 4. Frame 7 reaches 120 and keeps 20, frame 9 reaches exactly 100 and
    // keeps nothing, and the same pattern gives 12 and 14. Dropping the remainder would fire every
    // third frame instead.
    EXPECT_THAT(repeating, ElementsAre(7, 9, 12, 14));
}

TEST_F(TimerManagerTest, LongFrameFiresOnceAndCarriesTheRest) {
    std::vector<int> fired;
    Manager().Create(false, 100, -1, 100, Note(fired));
    driver.SetFrameSeconds(0.35f);
    driver.Step();
    EXPECT_THAT(fired, ElementsAre(1));
    driver.SetFrameSeconds(0.001f);
    driver.Step(3);
    // The 350 ms frame fires once and keeps 250. The next frames reach 251 and 152 and fire,
    // leaving 52; the last reaches only 53 and does not.
    EXPECT_THAT(fired, ElementsAre(1, 2, 3));
}

TEST_F(TimerManagerTest, CreationChecks) {
    const auto noop = [] {};
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    // A NaN would turn the timer's accumulated time into NaN, and a negative
    // interval would make it fire on every tick.
    std::vector<IReference*> refusedSpans;
    // Notes each span on its way into CreateTimer, so that its state can be looked at after the
    // call was refused.
    auto refused = [&](auto* created) {
        refusedSpans.push_back(created);
        return created;
    };
    for (auto create : std::vector<std::function<void()>>{
             [&] { Manager().Create(false, -1, 1, 0, noop); },
             [&] { Manager().Create(false, 10, 0, 0, noop); },
             [&] { Manager().Create(false, 10, 1, 0, nullptr); },
             [&] { Manager().Create(TimerGroup::MaxCount, false, 10, 1, 0, noop); },
             [&] { timers->CreateTimer(noop, static_cast<TimeSpan*>(nullptr)); },
             [&] { Manager().Create(false, nan, 1, 0, noop); },
             [&] { Manager().Create(true, nan, 1, 0, noop); },
             [&] { Manager().Create(false, 10, -1, nan, noop); },
             [&] { Manager().Create(false, 10, -1, -1, noop); },
             [&] { Manager().Create(true, 1, -1, -std::numeric_limits<float>::infinity(), noop); },
             [&] { timers->CreateTimeout(noop, nan); },
             [&] { timers->CreateTimer(noop, refused(TimeSpan::Create(1, 0, nan, TimerGroup::Update))); },
             [&] { timers->CreateTimer(noop, refused(TimeSpan::Create(-1, nan, 10, TimerGroup::LateUpdate))); },
             [&] { timers->CreateTimer(noop, refused(TimeSpan::Create(-1, -5, 10, TimerGroup::Update))); },
             [&] { timers->CreateTimer(noop, refused(FrameSpan::Create(-1, -1, 1, TimerGroup::EndOfFrame))); },
         }) {
        EXPECT_EQ(MessageOf(create), "Create timer error.");
    }
    // A refused span is released as well. Spans may reuse one record, so the same pointer can be
    // listed more than once, which does no harm as all must be free by now.
    for (const IReference* span : refusedSpans) EXPECT_EQ(span->PoolState(), ReferenceState::Free);
    // The span clamps a negative delay, and goes back to the pool.
    std::vector<int> fired;
    TimeSpan* span = TimeSpan::Create(1, 0, -50, TimerGroup::Update);
    EXPECT_EQ(span->Delay(), 0);
    timers->CreateTimer(Note(fired), span);
    EXPECT_EQ(span->PoolState(), ReferenceState::Free);
    driver.Step();
    EXPECT_THAT(fired, ElementsAre(1));
    EXPECT_EQ(timers->Count(), 1) << "none of the refused timers was made";
}

TEST_F(TimerManagerTest, FrameTimersCountTicksOfTheirGroup) {
    std::vector<int> zero;
    std::vector<int> late;
    timers->CreateFrameTimeout(Note(zero), 0);
    timers->CreateTimer(Note(late), FrameSpan::Create(3, 2, 1, TimerGroup::LateUpdate));
    driver.Step(8);
    EXPECT_THAT(zero, ElementsAre(1));
    // Three firings, the first on tick 1 and then every 2 ticks: 1, 3, 5. A delay of 0 also fires
    // on the first tick, the same as a delay of 1.
    EXPECT_THAT(late, ElementsAre(1, 3, 5));
}

TEST_F(TimerManagerTest, RemovedInsideItsOwnCallbackFiresNoMore) {
    int calls = 0;
    // The callback reads this variable by reference. It is set once Create returns, in time
    // because nothing fires before the next tick.
    int id = ITimerManager::InValidId;
    id = Manager().Create(false, 0, -1, 0, [&] {
        ++calls;
        timers->RemoveTimer(id);
    });
    driver.Step(3);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(timers->Has(id));
}

TEST_F(TimerManagerTest, CallbacksMayCreateTimersForLaterTicks) {
    std::vector<int> fired;
    timers->CreateTimeout([&] { timers->CreateFrameTimeout(Note(fired), 1); }, 0);
    driver.Step(3);
    // The outer timer fires in frame 1. The one it creates waits for the next tick even though its
    // delay is just one frame.
    EXPECT_THAT(fired, ElementsAre(2));
}

TEST_F(TimerManagerTest, PauseFreezesLiveTimersWithoutLosingTime) {
    std::vector<int> fired;
    timers->CreateTimeout(Note(fired), 100);
    driver.Step(2);  // 80 ms
    timers->SetPaused(true);
    const int created = timers->CreateTimeout(Note(fired), 0);
    driver.Step(5);
    // A timer created during a pause is taken in by the paused ticks but does not fire.
    EXPECT_TRUE(timers->Has(created));
    EXPECT_TRUE(fired.empty());
    timers->SetPaused(false);
    driver.Step();
    // The first timer held 80 ms through the pause and reaches 120 in frame 8. The new one has no
    // delay and fires in the same frame.
    EXPECT_THAT(fired, ElementsAre(8, 8));
}

TEST_F(TimerManagerTest, FailingCallbackIsLoggedAndNotCounted) {
    int attempts = 0;
    const int id = timers->CreateTimeout([&] {
        if (++attempts == 1) throw std::runtime_error("callback failed");
    }, 0);
    driver.Step();
    Dictionary<int, TimerInfo*> live;
    timers->GetTimers(live);
    ASSERT_TRUE(live.ContainsKey(id));
    // The failed call does not use up the timer's single firing, so it stays alive and is tried
    // again in the next frame, where it succeeds.
    EXPECT_EQ(live.At(id)->TriggerTimes(), 0);
    driver.Step(3);
    EXPECT_EQ(attempts, 2);
    EXPECT_FALSE(timers->Has(id));
    EXPECT_THAT(log.Sink().Exceptions(), ElementsAre("callback failed"));

    timers->CreateTimeout([] {}, 1000);
    driver.Step();
    Dictionary<int, TimerInfo*> twice;
    timers->GetTimers(twice);
    // GetTimers adds to the dictionary without clearing it, so an id that is already there throws.
    // Callers should pass an empty one.
    EXPECT_THROW(timers->GetTimers(twice), ArgumentException);
}

TEST_F(TimerManagerTest, ShutdownReleasesLiveAndPendingRecords) {
    const auto noop = [] {};
    timers->CreateTimeout(noop, 1000);
    FrameworkManager::Update(0, 0, 1);
    timers->CreateTimeout(noop, 1000);
    TimerInfo* live = nullptr;
    Dictionary<int, TimerInfo*> all;
    timers->GetTimers(all);
    // Only the first timer has been through a tick; the second is still pending and is not listed.
    ASSERT_EQ(all.Count(), 1);
    live = all.At(3);
    dynamic_cast<FrameworkModule*>(timers)->Shutdown();
    // The record can still be read because the ReferencePool keeps it. Its callback must be empty
    // by now, or whatever it captured would live on in the pool.
    EXPECT_EQ(live->PoolState(), ReferenceState::Free);
    EXPECT_FALSE(live->Callback());
    EXPECT_EQ(timers->Count(), 0);
}

}  // namespace
}  // namespace Framework
