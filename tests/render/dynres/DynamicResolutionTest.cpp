/*
 * Tests the scaling controller at two levels: as a pure step from one state and timing to the
 * next, and as a component run by engine frames. The step tests pin down when the scale falls, how
 * long it waits to rise and by how much. The component tests cover registration, switches and
 * unsupported timers, and compare a long run with a Python reference. The component's settings and
 * scale are static, so the fixture restores them before and after a test.
 */
#include "platform/render/FrameTimings.h"
#include "platform/render/RenderFixture.h"
#include "render/dynres/DynamicResolution.h"
#include "support/Command.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

namespace {

using Engine::Rendering::DynamicResolutionHandler;
using Engine::Rendering::FrameTiming;
using Engine::Rendering::FrameTimingManager;
using State = DynamicResolution::State;

constexpr double kBudget = 1000.0 / 60;

// A controller past its start-up frames with a measured GPU time.
State Running(float scale, double gpu) {
    State s;
    s.desiredFrameTime = kBudget;
    s.scale = scale;
    s.canUpdate = s.hasDoneOneTimeInit = true;
    // These values put the state beyond initialisation and beyond the first call that only counts,
    // so the very next step acts on its timing.
    s.framesUntilInit = -1;
    s.frameCount = 1;
    // This is the previous frame's GPU time, against which the next step measures growth or
    // decline.
    s.gpuFrameTime = gpu;
    return s;
}

// The last two values are the present and completion times. Completion at 200 follows present at
// 100, so the controller accepts the timing.
FrameTiming Gpu(double ms) { return {ms / 2, ms, 100, 200}; }

// Frames until the scale first changes, feeding `gpu(frame)`.
int FramesUntilRise(State s, double (*gpu)(int)) {
    // The state is passed by value, so a caller's state is left as it was. A drop in scale would
    // also end the loop, and -1 means no change in 1000 frames.
    const float start = s.scale;
    for (int frame = 1; frame <= 1000; ++frame) {
        s = DynamicResolution::Step(s, Gpu(gpu(frame))).state;
        if (s.scale != start) return frame;
    }
    return -1;
}

TEST(DynamicResolutionStepTest, ScaleFallsAtOnceAndRisesAfterLongRuns) {
    // 20 ms at 60 fps: headroom -3.333, a fifth of the budget.
    EXPECT_FLOAT_EQ(DynamicResolution::Step(Running(1, 10), Gpu(20)).state.scale, 0.8f);
    // GPU time growing faster than the headroom left: 10 -> 14 ms.
    EXPECT_FLOAT_EQ(DynamicResolution::Step(Running(1, 10), Gpu(14)).state.scale, static_cast<float>(1 - 4 / kBudget));

    // Falling GPU time counts 10 a frame, steady time within both
    // thresholds 3 a frame.
    EXPECT_EQ(FramesUntilRise(Running(0.5f, 10), [](int frame) { return 10 - frame * 0.001; }), 36);
    EXPECT_EQ(FramesUntilRise(Running(0.5f, 10), [](int) { return 10.0; }), 120);
    // Too little headroom (under 6 % of the budget) never rises.
    EXPECT_EQ(FramesUntilRise(Running(0.5f, 16), [](int) { return 16.0; }), -1);

    struct Case {
        double gpu;
        // Expected rise of the scale. It runs from a quarter of 0.035 at small headroom to the
        // full 0.035 at large headroom; a ratio of 0.3 gives 0.625 of it, and 0.4 gives 0.8125.
        float step;
    };
    // Headroom ratios 0.3, 0.4, 0.08 and 0.9.
    const Case cases[] = {{0.7 * kBudget, 0.021875f},
                          {0.6 * kBudget, 0.035f * (0.25f + 0.75f * 0.75f)},
                          {0.92 * kBudget, 0.035f * 0.25f},
                          {0.1 * kBudget, 0.035f}};
    for (const Case& c : cases) {
        State s = Running(0.5f, c.gpu);
        // One steady frame adds 3 and brings the counter to 360, so a single step is enough to
        // raise the scale.
        s.scaleRaiseCounter = 357;
        s = DynamicResolution::Step(s, Gpu(c.gpu)).state;
        EXPECT_NEAR(s.scale - 0.5f, c.step, 1e-6) << c.gpu;
        // A rise clears the counter, so another full run is needed before the next one.
        EXPECT_EQ(s.scaleRaiseCounter, 0u);
    }
}

TEST(DynamicResolutionStepTest, TimingsCompletedBeforePresentAreSkipped) {
    const FrameTiming early{5, 30, 200, 100};
    // Taken at face value, 30 ms would cut the scale at once. The skipped timing must leave both
    // the scale and the stored GPU time alone, as a missing timing does.
    const State s = DynamicResolution::Step(Running(1, 10), early).state;
    EXPECT_EQ(s.gpuFrameTime, 10);
    EXPECT_EQ(s.scale, 1);
    EXPECT_EQ(DynamicResolution::Step(Running(1, 10), std::nullopt).state.gpuFrameTime, 10);
}

class DynamicResolutionTest : public Engine::Rendering::Testing::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        ResetStatics();
    }
    void TearDown() override {
        ResetStatics();
        RenderFixture::TearDown();
    }
    // Restores the starting values by hand, since statics outlive the component. Tests that run
    // several set-ups also call it between rounds.
    static void ResetStatics() {
        DynamicResolution::DesiredFrameRate = 60;
        DynamicResolution::DesiredFrameTime = kBudget;
        DynamicResolution::CurrentScaleFactor = 1;
        DynamicResolution::CanUpdate = false;
        DynamicResolution::SystemEnabled = true;
        DynamicResolution::PlatformSupported = true;
        DynamicResolution::HasDoneOneTimeInit = false;
        DynamicResolution::FramesUntilInit = 1;
        FrameTimingManager::Reset();
        DynamicResolutionHandler::Reset();
    }
    static DynamicResolution& NewScaler() {
        return Engine::SceneObject::Create("DynamicResolution").AddComponent<DynamicResolution>();
    }
};

TEST_F(DynamicResolutionTest, ScaleFollowsThePythonReferenceFrameByFrame) {
    // The reference needs Python with its json module; without them the comparison is skipped
    // rather than failed.
    if (Framework::Testing::RunCommand("/usr/bin/python3 -c 'import json'").status != 0)
        GTEST_SKIP() << "python3 is not installed";
    // Over budget, a spike, long falling and steady runs with gaps and
    // timings that completed before their present.
    std::vector<std::optional<FrameTiming>> frames;
    for (int i = 0; i < 3; ++i) frames.push_back(Gpu(20));
    // The spike makes the 30 fps run scale down as well: growth of 10 ms is more than the 3.333 ms
    // of headroom left in a 33.333 ms budget.
    frames.push_back(Gpu(30));
    // At 60 fps 40 falling frames count up to 400 and the 130 steady ones to 390, so both runs are
    // long enough to pass 360.
    for (int i = 0; i < 40; ++i) frames.push_back(Gpu(12 - i * 0.01));
    for (int i = 0; i < 130; ++i) frames.push_back(Gpu(8));
    frames.push_back(std::nullopt);
    frames.push_back(FrameTiming{4, 40, 500, 400});
    frames.push_back(Gpu(15));
    // GPU times climb from 5 to 9 ms in a cycle of 11 while every seventh frame has no timing, so
    // the gaps fall at changing points of the cycle.
    for (int i = 0; i < 400; ++i) {
        if (i % 7 == 3) {
            frames.push_back(std::nullopt);
        } else {
            frames.push_back(Gpu(5 + (i % 11) * 0.4));
        }
    }
    for (int target : {60, 30}) {
        SCOPED_TRACE(target);
        // The reset has to precede the target, because it sets the rate back to 60.
        ResetStatics();
        DynamicResolution::SetTargetFramerate(target);
        DynamicResolution& scaler = NewScaler();
        nlohmann::json timings = nlohmann::json::array();
        std::vector<float> scales;
        for (const auto& frame : frames) {
            if (frame) {
                FrameTimingManager::Script(*frame);
                timings.push_back({{"gpu", frame->gpuFrameTime},
                                   {"cpu", frame->cpuFrameTime},
                                   {"present", frame->cpuTimePresentCalled},
                                   {"complete", frame->cpuTimeFrameComplete}});
            } else {
                // A gap is sent as null instead of being left out, which keeps the reference on
                // the same frame numbers as the engine.
                timings.push_back(nullptr);
            }
            Frames();
            // One scale is recorded per engine frame, start-up frames included, so index i means
            // the same frame on both sides.
            scales.push_back(DynamicResolution::CurrentScaleFactor);
        }
        const nlohmann::json args = {{"target", target}, {"frames", timings}};
        // The JSON travels as one shell argument in single quotes. That works because it holds
        // just fixed keys, numbers and nulls, none of which contains a single quote.
        const auto result = Framework::Testing::RunCommand("/usr/bin/python3 '" CORVEL_RENDER_TEST_DIR
                                                           "/dynres/dynres_reference.py' '" + args.dump() + "'");
        ASSERT_EQ(result.status, 0);
        const auto expected = nlohmann::json::parse(result.output).get<std::vector<float>>();
        ASSERT_EQ(expected.size(), scales.size());
        // The floats must match exactly. The first difference stops the test, since later scales
        // build on earlier ones.
        for (std::size_t i = 0; i < scales.size(); ++i) ASSERT_EQ(scales[i], expected[i]) << "frame " << i + 1;
        // Guards against an empty success in which both sides stay at full scale throughout.
        EXPECT_LT(*std::min_element(scales.begin(), scales.end()), 1.0f);
        // The old scaler is removed, with a frame to carry it out, before the next target creates
        // its own.
        Engine::Destroy(&scaler.GetSceneObject());
        Frames();
    }
}

TEST_F(DynamicResolutionTest, ScalerRegistersOnTheSecondFrame) {
    NewScaler();
    Frames();
    EXPECT_EQ(DynamicResolutionHandler::RegistrationCount(), 0);
    EXPECT_FALSE(DynamicResolution::CanUpdate);
    Frames();
    EXPECT_EQ(DynamicResolutionHandler::RegistrationCount(), 1);
    EXPECT_EQ(DynamicResolutionHandler::Policy(), Engine::Rendering::DynamicResScalePolicyType::ReturnsMinMaxLerpFactor);
    EXPECT_EQ(FrameTimingManager::CaptureCount(), 0);  // the first statistics call only counts
    FrameTimingManager::Script(Gpu(20));
    Frames();
    EXPECT_EQ(FrameTimingManager::CaptureCount(), 1);
    // The handler asks the registered policy for its factor: 20 ms is a fifth over the 60 fps
    // budget, so 1 becomes 0.8.
    EXPECT_FLOAT_EQ(DynamicResolutionHandler::CurrentFactor(), 0.8f);
    // Further frames must not register the policy again.
    Frames(5);
    EXPECT_EQ(DynamicResolutionHandler::RegistrationCount(), 1);
}

TEST_F(DynamicResolutionTest, SwitchesAndTargets) {
    // Starts away from 1 to show that choosing a new target also returns the scale to full.
    DynamicResolution::CurrentScaleFactor = 0.5f;
    DynamicResolution::SetTargetFramerate(30);
    EXPECT_NEAR(DynamicResolution::DesiredFrameTime, 33.333, 1e-3);
    EXPECT_EQ(DynamicResolution::GetTargetFramerate(), 30);
    EXPECT_EQ(DynamicResolution::CurrentScaleFactor, 1);

    // A rate of zero or below has no usable frame time, as 1000 / 0 shows. It is refused with one
    // warning and the earlier target of 30 stays in force.
    for (double bad : {0.0, -5.0}) {
        console.clear();
        DynamicResolution::SetTargetFramerate(bad);
        EXPECT_EQ(DynamicResolution::GetTargetFramerate(), 30);
        EXPECT_NEAR(DynamicResolution::DesiredFrameTime, 33.333, 1e-3);
        ASSERT_EQ(console.size(), 1u);
        EXPECT_EQ(console[0].type, Engine::LogType::Warning);
    }

    DynamicResolution::CurrentScaleFactor = 0.5f;
    DynamicResolution::Disable();
    EXPECT_FALSE(DynamicResolution::IsEnabled());
    EXPECT_EQ(DynamicResolution::CurrentScaleFactor, 1);
    DynamicResolution::Enable();
    EXPECT_TRUE(DynamicResolution::IsEnabled());

    // Destroying an enabled scaler gives the full resolution back.
    DynamicResolution& scaler = NewScaler();
    DynamicResolution::CurrentScaleFactor = 0.5f;
    Engine::Destroy(&scaler.GetSceneObject());
    Frames();
    EXPECT_EQ(DynamicResolution::CurrentScaleFactor, 1);
}

TEST_F(DynamicResolutionTest, ZeroTimerFrequencyTurnsTheSystemOffForGood) {
    for (const auto& [cpu, gpu] : {std::pair<std::uint64_t, std::uint64_t>{0, 1000}, {1000, 0}}) {
        // Has to come first: the previous pair has marked the platform as unsupported, and
        // resetting the timing manager after the frequencies were set could undo them.
        ResetStatics();
        FrameTimingManager::SetTimerFrequencies(cpu, gpu);
        NewScaler();
        // Three frames go past the second one, on which a supported scaler would have registered.
        Frames(3);
        EXPECT_FALSE(DynamicResolution::IsSupportedOnPlatform());
        // Enabling by hand does not override the missing timer support.
        DynamicResolution::Enable();
        EXPECT_FALSE(DynamicResolution::IsEnabled());
        EXPECT_EQ(DynamicResolutionHandler::RegistrationCount(), 0);
    }
}

}  // namespace
