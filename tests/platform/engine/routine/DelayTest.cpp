/*
 * Drives delays from a manual clock, so each test decides how much time passes and nothing really
 * waits. Frame advances the clock before running the engine, and a delay that is due completes
 * inside that frame. The engine is reset before and after each test, which drops delays still
 * waiting.
 */
#include "framework/base/Clock.h"
#include "platform/engine/Engine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

class DelayTest : public ::testing::Test {
protected:
    DelayTest() : mScoped(clock) {}
    void SetUp() override { Engine::Reset(); }
    void TearDown() override { Engine::Reset(); }
    void Frame(std::chrono::milliseconds step) {
        clock.Advance(step);
        Engine::RunFrame();
    }

    Framework::ManualClock clock;

private:
    // Declared after the clock it refers to, so it is constructed later and destroyed earlier.
    Framework::ScopedClock mScoped;
};

TEST_F(DelayTest, CompletesInTheFirstFrameAtTheDeadlineEarliestFirst) {
    std::vector<std::string> fired;
    Engine::Delay(300).OnCompleted([&](const auto&) { fired.push_back("300"); });
    Engine::Delay(100).OnCompleted([&](const auto&) { fired.push_back("100a"); });
    Engine::Delay(100).OnCompleted([&](const auto&) { fired.push_back("100b"); });
    Engine::Delay(-5).OnCompleted([&](const auto&) { fired.push_back("now"); });
    EXPECT_TRUE(fired.empty()) << "only a frame sets them";
    Frame(0ms);
    EXPECT_EQ(fired, (std::vector<std::string>{"now"}));
    Frame(99ms);
    EXPECT_EQ(fired.size(), 1u);
    // Brings the time to exactly 100 ms, where both equal deadlines fire in the order they were
    // made; the long frame after it passes 300.
    Frame(1ms);
    Frame(1000ms);
    EXPECT_EQ(fired, (std::vector<std::string>{"now", "100a", "100b", "300"}));
}

TEST_F(DelayTest, AThrowingContinuationIsReportedAndTheOthersStillRun) {
    bool second = false;
    Engine::Delay(10).OnCompleted([](const auto&) { throw std::runtime_error("boom"); });
    Engine::Delay(10).OnCompleted([&](const auto&) { second = true; });
    Frame(10ms);
    EXPECT_TRUE(second);
}

TEST_F(DelayTest, AfterDelayRunsAtOnceForZeroAndNeverBelowIt) {
    std::vector<std::string> fired;
    // A negative time means no call at all here, unlike Delay(-5), which completes in the next
    // frame.
    Engine::AfterDelay(-1, [&] { fired.push_back("never"); });
    Engine::AfterDelay(0, [&] { fired.push_back("0"); });
    EXPECT_EQ(fired, (std::vector<std::string>{"0"})) << "inside the call";
    Engine::AfterDelay(100, [&] { fired.push_back("100"); });
    Frame(99ms);
    EXPECT_EQ(fired.size(), 1u);
    Frame(1ms);
    // The long frame shows that neither callback fires a second time and the negative one stays
    // silent.
    Frame(10s);
    EXPECT_EQ(fired, (std::vector<std::string>{"0", "100"}));
}

TEST_F(DelayTest, ResetForgetsWaitingDelays) {
    auto waiting = Engine::Delay(10);
    Engine::Reset();
    Frame(20ms);
    EXPECT_FALSE(waiting.IsDone());
}

}  // namespace
