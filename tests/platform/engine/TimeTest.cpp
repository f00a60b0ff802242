/*
 * Covers the edges of fixed-step time: how many steps one frame may run under extreme time scales,
 * whether an empty frame on an infinite scale spoils later ones, and which values the setters
 * take. The step, the scale and the frame cap are static state of Engine::Time, set before a frame
 * runs. FixedCounter then tells how many steps that frame took.
 */
#include "platform/engine/EngineFixture.h"

#include "framework/base/Exceptions.h"

#include <cmath>
#include <limits>

namespace EngineTest {
namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Counts its fixed updates. At `cutOff` it makes the step infinite, which
// ends even a runaway fixed-step loop, so such a fault shows as a count
// rather than a hang.
class FixedCounter : public Engine::Behaviour {
public:
    int count = 0;
    // High enough by default to play no part; a test lowers it where a runaway loop is possible.
    int cutOff = std::numeric_limits<int>::max();

protected:
    void FixedUpdate() override {
        if (++count == cutOff) Engine::Time::SetFixedDeltaTime(kInfinity);
    }
};

class TimeTest : public EngineFixture {};

TEST_F(TimeTest, AFrameRunsNoMoreFixedStepsThanTheMaximumFrameTimeHolds) {
    struct Case {
        const char* name;
        float fixedStep;
        float timeScale;
        std::chrono::milliseconds frame;
    };
    const Case cases[] = {
        {"the smallest step on a fast time scale", 0.0001f, 100, std::chrono::milliseconds(100)},
        {"a huge time scale", 0.02f, 1e30f, std::chrono::milliseconds(100)},
        {"an infinite time scale", 0.02f, kInfinity, std::chrono::milliseconds(100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the previous case's counter before the new step and scale are set.
        Engine::Reset();
        Engine::Time::SetFixedDeltaTime(c.fixedStep);
        Engine::Time::SetTimeScale(c.timeScale);
        const float steps = Engine::Time::MaximumDeltaTime() / c.fixedStep;
        auto& counter = Engine::SceneObject::Create("Counter").AddComponent<FixedCounter>();
        // Ten times the expected count, so a runaway loop stops with a number far outside the
        // tolerance below.
        counter.cutOff = static_cast<int>(steps) * 10;

        clock.Advance(c.frame);
        Engine::RunFrame();
        // Dividing and summing floats can gain or lose one step at the edge, hence the tolerance
        // of one.
        EXPECT_NEAR(counter.count, steps, 1.0f);
    }
}

TEST_F(TimeTest, AnEmptyFrameOnAnInfiniteTimeScaleLeavesLaterFixedStepsRunning) {
    Engine::Time::SetFixedDeltaTime(0.02f);
    auto& counter = Engine::SceneObject::Create("Counter").AddComponent<FixedCounter>();
    Engine::Time::SetTimeScale(kInfinity);
    // The clock has not moved, and zero times infinity is NaN. If that got into the time sum,
    // later comparisons with the step would be false and no fixed step would run again.
    Engine::RunFrame();
    EXPECT_EQ(counter.count, 0);

    Engine::Time::SetTimeScale(1);
    clock.Advance(std::chrono::milliseconds(110));
    Engine::RunFrame();
    // 110 ms hold five steps of 20 ms with 10 ms to spare, so rounding cannot tip the count.
    EXPECT_EQ(counter.count, 5);
}

TEST_F(TimeTest, SettersRefuseStepsAndFrameTimesOutsideTheirRange) {
    struct Case {
        const char* name;
        void (*set)(float);
        float (*get)();
        std::vector<float> refused;
        std::vector<float> accepted;
    };
    const Case cases[] = {
        {"fixed step", Engine::Time::SetFixedDeltaTime, Engine::Time::FixedDeltaTime,
         {1e-6f, 0.00009f, 0, -1, kNaN},
         {0.0001f, 0.02f, 1000}},
        {"maximum frame time", Engine::Time::SetMaximumDeltaTime, Engine::Time::MaximumDeltaTime,
         {0, -0.1f, 10.5f, kInfinity, kNaN},
         {0.0001f, 1.0f / 3.0f, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const float value : c.accepted) {
            c.set(value);
            EXPECT_EQ(c.get(), value);
        }
        // The last accepted value, 1000 or 10, is still set here, and a refused one must leave it
        // untouched.
        const float kept = c.get();
        for (const float value : c.refused) {
            SCOPED_TRACE(value);
            EXPECT_THROW(c.set(value), Framework::ArgumentOutOfRangeException);
            EXPECT_EQ(c.get(), kept);
        }
    }
}

}  // namespace
}  // namespace EngineTest
