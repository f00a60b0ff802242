/*
 * Checks a timer that measures elapsed milliseconds per key, with -1 for a key that isn't running.
 * The fixture installs a manual clock, so time moves when a test advances it and the expected
 * values are exact.
 */
#include "chat/common/timer/CTimer.h"

#include "chat/models/ChatEnums.h"
#include "framework/base/Clock.h"

#include <gtest/gtest.h>

#include <chrono>

namespace Lumenbay::Chat::Common::Timer {
namespace {

using namespace std::chrono_literals;
using Models::ChannelType;

class CTimerTest : public ::testing::Test {
protected:
    Framework::ManualClock clock;
    // Built from the clock, so it has to be declared after it: members are initialised in order of
    // declaration.
    Framework::ScopedClock installed{clock};
    CTimer timer;
};

TEST_F(CTimerTest, MeasuresPerKeyUntilStopped) {
    EXPECT_EQ(timer.Get(ChannelType::WorldChat), -1);
    EXPECT_EQ(timer.Stop(ChannelType::WorldChat), -1);
    EXPECT_TRUE(timer.Start(ChannelType::WorldChat));
    clock.Advance(250ms);
    EXPECT_TRUE(timer.Start(std::string("other")));
    clock.Advance(100ms);
    // The world key ran through both advances, 250 + 100, the other key through the second alone.
    EXPECT_EQ(timer.Get(ChannelType::WorldChat), 350);
    EXPECT_EQ(timer.Get(std::string("other")), 100);
    // Keys compare by value.
    EXPECT_EQ(timer.Get(static_cast<std::int64_t>(1)), 350);

    EXPECT_TRUE(timer.Start(ChannelType::WorldChat));  // restarts
    EXPECT_EQ(timer.Get(ChannelType::WorldChat), 0);
    clock.Advance(40ms);
    EXPECT_EQ(timer.Stop(ChannelType::WorldChat), 40);
    EXPECT_EQ(timer.Stop(ChannelType::WorldChat), -1);

    timer.Clear();
    EXPECT_EQ(timer.Get(std::string("other")), -1);
}

TEST_F(CTimerTest, ANullKeyIsRefused) {
    EXPECT_FALSE(timer.Start(std::nullopt));
    EXPECT_EQ(timer.Get(std::nullopt), -1);
    EXPECT_EQ(timer.Stop(std::nullopt), -1);
}

TEST_F(CTimerTest, AWallClockJumpChangesNoCooldown) {
    timer.Start(ChannelType::AllianceChat);
    // One hour back, then one day forward: the 10 ms advance alone counts.
    clock.SetUnixMilliseconds(clock.UnixMilliseconds() - 3'600'000);
    clock.Advance(10ms);
    EXPECT_EQ(timer.Get(ChannelType::AllianceChat), 10);
    clock.SetUnixMilliseconds(clock.UnixMilliseconds() + 86'400'000);
    EXPECT_EQ(timer.Get(ChannelType::AllianceChat), 10);
}

}  // namespace
}  // namespace Lumenbay::Chat::Common::Timer
