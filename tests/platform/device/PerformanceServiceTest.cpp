/*
 * Runs the static PerformanceService against made-up PerformanceDevice values. SetDevice says what
 * the hardware offers, Initialize must succeed before Start, and Deinitialize ends both the run
 * and the settings. The two switches and the measurements depend on the service being initialized
 * and on the device having the feature, while the frame rate mode depends on the device alone.
 */
#include "platform/device/PerformanceService.h"

#include "framework/base/Exceptions.h"

#include <gtest/gtest.h>

namespace Engine::Device {
namespace {

// The service keeps its state in statics, so it is reset on both sides of a test: before, against
// what ran earlier, and after, so that no device is left for later tests.
class PerformanceServiceTest : public ::testing::Test {
protected:
    void SetUp() override { PerformanceService::Reset(); }
    void TearDown() override { PerformanceService::Reset(); }

    // A device with every feature, from which tests take away one at a time. The three timing
    // values differ from each other, so fields that were swapped on the way through the service
    // would show up in the comparison.
    static PerformanceDevice FullDevice() {
        PerformanceDevice device;
        device.available = true;
        device.performanceControl = true;
        device.dynamicResolution = true;
        device.highFrameRate = true;
        device.timing = FrameTiming{12.5f, 9.0f, 16.6f};
        device.thermal = ThermalMetrics{0.4f, 0.1f, 1};
        return device;
    }
};

TEST_F(PerformanceServiceTest, WithoutTheServiceNothingStarts) {
    EXPECT_FALSE(PerformanceService::IsAvailable());
    EXPECT_FALSE(PerformanceService::Initialize());
    EXPECT_THROW(PerformanceService::Start(), Framework::InvalidOperationException);
    // Unlike Start, the setters do not throw without a service. The request is dropped, and the
    // getters below still answer false.
    PerformanceService::SetAutomaticPerformanceControl(true);
    PerformanceService::SetAdaptiveResolutionEnabled(true);

    EXPECT_FALSE(PerformanceService::IsRunning());
    EXPECT_FALSE(PerformanceService::AutomaticPerformanceControl());
    EXPECT_FALSE(PerformanceService::AdaptiveResolutionEnabled());
    EXPECT_EQ(PerformanceService::Timing(), std::nullopt);
    EXPECT_EQ(PerformanceService::Thermal(), std::nullopt);
}

TEST_F(PerformanceServiceTest, RunsOnceInitialisedAndReportsWhatTheDeviceMeasures) {
    PerformanceService::SetDevice(FullDevice());
    EXPECT_EQ(PerformanceService::Timing(), std::nullopt);  // nothing before the holder exists

    ASSERT_TRUE(PerformanceService::Initialize());
    PerformanceService::Start();

    EXPECT_TRUE(PerformanceService::IsRunning());
    EXPECT_EQ(PerformanceService::Timing(), (FrameTiming{12.5f, 9.0f, 16.6f}));
    EXPECT_EQ(PerformanceService::Thermal(), (ThermalMetrics{0.4f, 0.1f, 1}));

    // Stop undoes Start only; the service remains initialized.
    PerformanceService::Stop();
    EXPECT_FALSE(PerformanceService::IsRunning());
    EXPECT_TRUE(PerformanceService::IsInitialized());
}

TEST_F(PerformanceServiceTest, DeinitialiseStopsAndForgetsTheSettings) {
    PerformanceService::SetDevice(FullDevice());
    ASSERT_TRUE(PerformanceService::Initialize());
    PerformanceService::Start();
    PerformanceService::SetAutomaticPerformanceControl(true);
    PerformanceService::SetAdaptiveResolutionEnabled(true);

    // Called while still running, with no Stop before it, so it has to end the run itself.
    // Afterwards Start throws again, just as it does before the first Initialize.
    PerformanceService::Deinitialize();

    EXPECT_FALSE(PerformanceService::IsInitialized());
    EXPECT_FALSE(PerformanceService::IsRunning());
    EXPECT_FALSE(PerformanceService::AutomaticPerformanceControl());
    EXPECT_FALSE(PerformanceService::AdaptiveResolutionEnabled());
    EXPECT_THROW(PerformanceService::Start(), Framework::InvalidOperationException);
}

// Each row strips one thing from a full device and lists what should still work. Losing one
// feature must leave the others alone, except for "holder fails", where the device still carries
// timings and thermal values but none of them may be reported.
TEST_F(PerformanceServiceTest, EachFeatureWorksOnlyWhereTheDeviceHasIt) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*strip)(PerformanceDevice&);
        bool initializes, control, scaler, timing, thermal;
    };
    for (const Case& c : {
             Case{"everything", [](PerformanceDevice&) {}, true, true, true, true, true},
             Case{"holder fails", [](PerformanceDevice& d) { d.initializes = false; }, false, false, false, false, false},
             Case{"no clock control", [](PerformanceDevice& d) { d.performanceControl = false; }, true, false, true, true, true},
             Case{"no scaler", [](PerformanceDevice& d) { d.dynamicResolution = false; }, true, true, false, true, true},
             Case{"no timings", [](PerformanceDevice& d) { d.timing.reset(); }, true, true, true, false, true},
             Case{"no thermal state", [](PerformanceDevice& d) { d.thermal.reset(); }, true, true, true, true, false},
         }) {
        SCOPED_TRACE(c.name);
        PerformanceDevice device = FullDevice();
        c.strip(device);
        // There is no Reset between rows, so state from the row before must not show through.
        // "holder fails" comes right after a row that initialized, and "no scaler" right after one
        // that had the scaler switched on.
        PerformanceService::SetDevice(device);

        EXPECT_EQ(PerformanceService::Initialize(), c.initializes);
        // Both switches are requested in every row, even when Initialize failed; the getters tell
        // whether the request took effect.
        PerformanceService::SetAutomaticPerformanceControl(true);
        PerformanceService::SetAdaptiveResolutionEnabled(true);
        EXPECT_EQ(PerformanceService::AutomaticPerformanceControl(), c.control);
        EXPECT_EQ(PerformanceService::AdaptiveResolutionEnabled(), c.scaler);
        EXPECT_EQ(PerformanceService::Timing().has_value(), c.timing);
        EXPECT_EQ(PerformanceService::Thermal().has_value(), c.thermal);
    }
}

// Initialize is never called here, so the mode can be set and read without it. A refused mode
// throws and leaves the current one in place.
TEST_F(PerformanceServiceTest, TheHighFrameRateModeNeedsADisplayThatHasIt) {
    EXPECT_THROW(PerformanceService::SetFrameRateMode(FrameRateMode::High), Framework::ArgumentException);
    EXPECT_EQ(PerformanceService::GetFrameRateMode(), FrameRateMode::Standard);

    PerformanceService::SetDevice(FullDevice());
    PerformanceService::SetFrameRateMode(FrameRateMode::High);
    EXPECT_EQ(PerformanceService::GetFrameRateMode(), FrameRateMode::High);

    // A display without it falls back to the standard mode.
    PerformanceDevice plain = FullDevice();
    plain.highFrameRate = false;
    PerformanceService::SetDevice(plain);
    // The mode is not set again after the change of device, so High has to give way through
    // SetDevice or on reading.
    EXPECT_EQ(PerformanceService::GetFrameRateMode(), FrameRateMode::Standard);
}

}  // namespace
}  // namespace Engine::Device
