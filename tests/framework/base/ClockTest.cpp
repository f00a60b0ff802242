/*
 * Checks that a manual clock is current only while its scope lives: from 1000 ms, an advance of
 * 250 gives 1250 Unix time but 250 monotonic time.
 */
#include "framework/base/Clock.h"

#include <gtest/gtest.h>

namespace Framework {
namespace {

TEST(ClockTest, ManualClockInstalledForAScope) {
    ManualClock manual(1000);
    {
        ScopedClock scope(manual);
        EXPECT_EQ(&Clock::Current(), &manual);
        manual.Advance(std::chrono::milliseconds(250));
        EXPECT_EQ(Clock::Current().UnixMilliseconds(), 1250);
        EXPECT_EQ(Clock::Current().MonotonicMilliseconds(), 250);
    }
    EXPECT_EQ(&Clock::Current(), &Clock::System());
    // Two reads may fall on the same tick, so equality is allowed.
    auto a = Clock::Current().MonotonicNanoseconds();
    EXPECT_LE(a, Clock::Current().MonotonicNanoseconds());
    EXPECT_GT(Clock::Current().UnixMilliseconds(), 1'600'000'000'000);
}

}  // namespace
}  // namespace Framework
