/*
 * Checks how device facts become performance scores and a graphics level, and how the helper
 * drives the performance service. Each test describes a platform and device through the fixture,
 * then calls the static helper, which reads that description anew. The scores lead to a level from
 * 0 to 2, which a stored preference can override and the number of quality levels limits. The
 * service tests set a performance device before starting the service and stop it before the next
 * one, because a running service is left as it is.
 */
#include "engine/device/DevicePerformanceHelper.h"

#include "engine/device/DeviceFixture.h"
#include "platform/engine/services/storage/DevicePreferences.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace EngineHostTest {
namespace {

using Engine::RuntimePlatform;
using Engine::Device::GraphicsDeviceType;
using Engine::Device::PerformanceService;
using Engine::Device::SystemInfo;
using Helper = Framework::Engine::DevicePerformance::DevicePerformanceHelper;

struct Scores {
    bool cpuKnown, gpuKnown, memoryKnown, deviceKnown;
    float cpu, gpu, memory, device;
};

// Each getter returns whether the score is known and writes the score either way, so both halves
// are kept for checking.
Scores Read() {
    Scores s{};
    s.cpuKnown = Helper::GetCPUPerformanceScore(s.cpu);
    s.gpuKnown = Helper::GetGPUPerformanceScore(s.gpu);
    s.memoryKnown = Helper::GetMemoryPerformanceScore(s.memory);
    s.deviceKnown = Helper::GetDevicePerformanceScore(s.device);
    return s;
}

// The scores of an Android device: the top one, changed by `change`.
Scores ReadAndroid(const std::function<void(SystemInfo&)>& change) {
    // Starting from the top device lets a case name only the facts it changes, and a lower score
    // can come from nothing else.
    SystemInfo info = DeviceFixture::TopDevice();
    change(info);
    DeviceFixture::UseDevice(RuntimePlatform::Android, info);
    return Read();
}

int Level() {
    // Starts at -1, which no test expects as a level, so a call that wrote nothing would show up.
    int level = -1;
    EXPECT_TRUE(Helper::GetDeviceGraphicLevel(level));
    return level;
}

class DevicePerformanceHelperTest : public DeviceFixture {};

TEST_F(DevicePerformanceHelperTest, ScoresAndLevelsOfAndroidDevices) {
    struct Case {
        const char* name;
        std::function<void(SystemInfo&)> change;
        float cpu, gpu, memory, device;
        int level;
    };
    // Hand-worked: 4 cores at 1,250 MHz = 0.3 + 0.2; 2,048 MB with compute
    // and async compute = 0.25 + 0.25; 3,072 MB = 0.5.
    const auto middle = [](SystemInfo& i) {
        i.processorCount = 4;
        i.processorFrequencyMhz = 1250;
        i.graphicsMemoryMb = 2048;
        i.supportsAstc4x4 = i.supportsAstcHdr4x4 = i.supportsAsyncGpuReadback = false;
        i.systemMemoryMb = 3072;
    };
    // The device score weighs CPU 0.3, GPU 0.4 and memory 0.3. With a CPU score of 0.5 and the
    // others at 1.0 that is 0.15 + 0.4 + 0.3 = 0.85. The cases sit on both sides of the level
    // bounds: exactly 0.5 is still level 0, 3,074 MB gives about 0.5001 and level 1, exactly 0.85
    // is already level 2, and 6,100 MB gives about 0.848 and level 1. Losing both ASTC features
    // costs the GPU 0.15, and so the device 0.4 * 0.15 = 0.06.
    const Case cases[] = {
        {"top", [](SystemInfo&) {}, 1.0f, 1.0f, 1.0f, 1.0f, 2},
        {"exactly 0.5", middle, 0.5f, 0.5f, 0.5f, 0.5f, 0},
        {"just above 0.5", [&](SystemInfo& i) { middle(i); i.systemMemoryMb = 3074; },
         0.5f, 0.5f, 3074.0f / 6144, 0.35f + 0.3f * 3074 / 6144, 1},
        {"0.85", [](SystemInfo& i) { i.processorCount = 4; i.processorFrequencyMhz = 1250; i.systemMemoryMb = 6144; },
         0.5f, 1.0f, 1.0f, 0.85f, 2},
        {"below 0.85", [](SystemInfo& i) { i.processorCount = 4; i.processorFrequencyMhz = 1250; i.systemMemoryMb = 6100; },
         0.5f, 1.0f, 6100.0f / 6144, 0.55f + 0.3f * 6100 / 6144, 1},
        {"beyond every bound", [](SystemInfo& i) { i.processorCount = 64; i.processorFrequencyMhz = 9000;
                                                   // The four values lie far beyond those of the top
                                                   // device, and each score must stop at 1.0 instead of
                                                   // growing with them.
                                                   i.graphicsMemoryMb = 65536; i.systemMemoryMb = 1 << 20; },
         1.0f, 1.0f, 1.0f, 1.0f, 2},
        {"no astc", [](SystemInfo& i) { i.supportsAstc4x4 = i.supportsAstcHdr4x4 = false; },
         1.0f, 0.85f, 1.0f, 0.94f, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Scores s = ReadAndroid(c.change);
        EXPECT_TRUE(s.cpuKnown && s.gpuKnown && s.memoryKnown && s.deviceKnown);
        // The scores are sums of rounded products, so they are compared within a few float steps
        // rather than exactly.
        EXPECT_FLOAT_EQ(s.cpu, c.cpu);
        EXPECT_FLOAT_EQ(s.gpu, c.gpu);
        EXPECT_FLOAT_EQ(s.memory, c.memory);
        EXPECT_FLOAT_EQ(s.device, c.device);
        EXPECT_EQ(Level(), c.level);
    }
}

TEST_F(DevicePerformanceHelperTest, EachMissingFactGivesTheNeutralScoreAndLevelZero) {
    struct Case {
        const char* name;
        std::function<void(SystemInfo&)> change;
        bool cpuKnown, gpuKnown, memoryKnown;
    };
    // A count, frequency or size of zero or less means the device did not report it. Only the
    // score built on that fact becomes unknown; the other two stay at 1.0.
    const Case cases[] = {
        {"no cores", [](SystemInfo& i) { i.processorCount = 0; }, false, true, true},
        {"frequency 0", [](SystemInfo& i) { i.processorFrequencyMhz = 0; }, false, true, true},
        {"negative frequency", [](SystemInfo& i) { i.processorFrequencyMhz = -1; }, false, true, true},
        {"no graphics memory", [](SystemInfo& i) { i.graphicsMemoryMb = 0; }, true, false, true},
        {"no system memory", [](SystemInfo& i) { i.systemMemoryMb = 0; }, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Scores s = ReadAndroid(c.change);
        EXPECT_EQ(s.cpuKnown, c.cpuKnown);
        EXPECT_EQ(s.gpuKnown, c.gpuKnown);
        EXPECT_EQ(s.memoryKnown, c.memoryKnown);
        EXPECT_FALSE(s.deviceKnown);
        EXPECT_EQ(s.cpu, c.cpuKnown ? 1.0f : 0.5f);
        EXPECT_EQ(s.gpu, c.gpuKnown ? 1.0f : 0.5f);
        EXPECT_EQ(s.memory, c.memoryKnown ? 1.0f : 0.5f);
        // One unknown part makes the whole score neutral instead of entering the weighted sum.
        // Without cores the sum would be 0.15 + 0.4 + 0.3 = 0.85 and give level 2, but 0.5 and
        // level 0 are expected.
        EXPECT_EQ(s.device, 0.5f);
        // Level() also expects the call to succeed, so an unknown score leads to the lowest level
        // and not to a failure.
        EXPECT_EQ(Level(), 0);
    }
}

TEST_F(DevicePerformanceHelperTest, OtherPlatformsScoreAFixedValueWhateverTheDevice) {
    // The fixed scores pass through the same bounds as measured ones: 0.5 gives level 0 and 1.0
    // gives level 2.
    for (const auto& [platform, score, level] : {std::tuple{RuntimePlatform::ApplePhone, 0.5f, 0},
                                                 std::tuple{RuntimePlatform::Linux, 1.0f, 2},
                                                 std::tuple{RuntimePlatform::Windows, 1.0f, 2}}) {
        SCOPED_TRACE(static_cast<int>(platform));
        UseDevice(platform, SystemInfo{});  // reports nothing at all
        const Scores s = Read();
        EXPECT_TRUE(s.cpuKnown && s.gpuKnown && s.memoryKnown && s.deviceKnown);
        EXPECT_EQ(s.cpu, score);
        EXPECT_EQ(s.gpu, score);
        EXPECT_EQ(s.memory, score);
        EXPECT_EQ(s.device, score);
        EXPECT_EQ(Level(), level);
    }
}

TEST_F(DevicePerformanceHelperTest, ThePreferenceOverridesTheLevelWithinTheQualityLevels) {
    UseDevice(RuntimePlatform::Android, TopDevice());
    ASSERT_EQ(Engine::QualitySettings::LevelCount(), 4);
    const std::string key(Helper::OverrideQualityLevelFlag);
    // Four quality levels allow 0 to 3, so 7 is cut to 3 and -1 is raised to 0. The device itself
    // would get level 2, which none of these pairs expects, so each result must come from the
    // preference.
    for (const auto& [value, level] : {std::pair{7, 3}, std::pair{-1, 0}, std::pair{1, 1}, std::pair{0, 0}}) {
        SCOPED_TRACE(value);
        Engine::DevicePreferences::SetInt(key, value);
        EXPECT_EQ(Level(), level);
    }
    Engine::DevicePreferences::DeleteKey(key);
    // With the key gone, the level comes from the top device's score again.
    EXPECT_EQ(Level(), 2);

    // The limit also holds without a preference: level 2 is cut to 0 when there is only one
    // quality level.
    Engine::QualitySettings::Configure({"Only"}, 0);
    EXPECT_EQ(Level(), 0);
    Engine::QualitySettings::Configure({}, 0);
    int level = -1;
    // With no quality levels there is no valid answer, so the call returns false and still
    // overwrites the -1 with 0.
    EXPECT_FALSE(Helper::GetDeviceGraphicLevel(level));
    EXPECT_EQ(level, 0);
}

TEST_F(DevicePerformanceHelperTest, DynamicResolutionNeedsThePlatformsOwnGraphicsInterface) {
    const GraphicsDeviceType apis[] = {GraphicsDeviceType::Null,   GraphicsDeviceType::OpenGlEs3,
                                       GraphicsDeviceType::Vulkan, GraphicsDeviceType::Metal,
                                       GraphicsDeviceType::Direct3D11, GraphicsDeviceType::Direct3D12};
    struct Case {
        RuntimePlatform platform;
        GraphicsDeviceType supported;  // Null: none
    };
    // One supported interface per platform, tried against the whole list above. Direct3D 11 on
    // Windows and Vulkan on Linux are among the pairs that must be refused.
    for (const Case& c : {Case{RuntimePlatform::Android, GraphicsDeviceType::Vulkan},
                          Case{RuntimePlatform::ApplePhone, GraphicsDeviceType::Metal},
                          Case{RuntimePlatform::AppleDesktop, GraphicsDeviceType::Metal},
                          Case{RuntimePlatform::Windows, GraphicsDeviceType::Direct3D12},
                          Case{RuntimePlatform::Linux, GraphicsDeviceType::Null}}) {
        for (GraphicsDeviceType api : apis) {
            SCOPED_TRACE(std::to_string(static_cast<int>(c.platform)) + " " + std::to_string(static_cast<int>(api)));
            SystemInfo info;
            info.graphicsDeviceType = api;
            UseDevice(c.platform, info);
            // The second condition is for Linux, whose entry is Null: without it, a device
            // reporting Null would match and be expected to support the feature.
            EXPECT_EQ(Helper::SupportDynamicResolution(), api == c.supported && api != GraphicsDeviceType::Null);
        }
    }
}

TEST_F(DevicePerformanceHelperTest, ActiveStartsTheServiceWithTheScalerMatchingDynamicResolution) {
    // No performance device has been set yet, so Active has to fail and leave the service
    // uninitialised.
    EXPECT_FALSE(Helper::IsAvailable());
    EXPECT_FALSE(Helper::Active());
    EXPECT_FALSE(PerformanceService::IsInitialized());

    for (const auto& [api, scaler] : {std::pair{GraphicsDeviceType::Vulkan, true},
                                      std::pair{GraphicsDeviceType::OpenGlEs3, false}}) {
        SCOPED_TRACE(static_cast<int>(api));
        SystemInfo info;
        info.graphicsDeviceType = api;
        UseDevice(RuntimePlatform::Android, info);
        Engine::Device::PerformanceDevice device;
        device.available = true;
        // On in both rounds, so the difference in the scaler can only come from the graphics
        // interface.
        device.dynamicResolution = true;
        PerformanceService::SetDevice(device);
        EXPECT_TRUE(Helper::Active());
        EXPECT_TRUE(Helper::IsActive());
        EXPECT_EQ(PerformanceService::AdaptiveResolutionEnabled(), scaler);

        // Already running: true at once, the scaler left as it is.
        PerformanceService::SetAdaptiveResolutionEnabled(!scaler);
        EXPECT_TRUE(Helper::Active());
        EXPECT_EQ(PerformanceService::AdaptiveResolutionEnabled(), !scaler);
        Helper::Deactivate();
        EXPECT_FALSE(Helper::IsActive());
        // Stopping a stopped service must do no harm. The service also has to be down before the
        // next round, or Active would return early and not choose the scaler again.
        Helper::Deactivate();
    }

    Engine::Device::PerformanceDevice failing;
    // Available but unable to initialise, so the failure comes from the start itself and not from
    // a missing device.
    failing.available = true;
    failing.initializes = false;
    PerformanceService::SetDevice(failing);
    EXPECT_FALSE(Helper::Active());
    EXPECT_FALSE(Helper::IsActive());
}

TEST_F(DevicePerformanceHelperTest, AutoModeAndStatusNeedTheServiceAndWhatItReports) {
    using Status = Helper::PerformanceStatus;
    // Filled with ones, so the comparison with an empty status shows that a failed call clears the
    // old values.
    Status status{1, 1, 1, 1, 1, 1};
    EXPECT_FALSE(Helper::GetPerformanceStatus(status));
    EXPECT_EQ(status, Status{});
    // Without a running service the request has no effect, and reading the mode gives false.
    Helper::SetAutoMode(true);
    EXPECT_FALSE(Helper::AutoMode());

    // These numbers have exact float values, so the status can be compared with plain equality.
    const Engine::Device::FrameTiming timing{12.5f, 9.25f, 16.5f};
    const Engine::Device::ThermalMetrics thermal{0.75f, -0.25f, 2};
    struct Case {
        bool timings, thermals;
    };
    // Covers each combination of the two reports. The status is known only when both are present;
    // with just one, the whole status stays empty and the half that was reported is not passed on.
    for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
        SCOPED_TRACE(std::to_string(c.timings) + std::to_string(c.thermals));
        Engine::Device::PerformanceDevice device;
        device.available = true;
        // Set in all four cases, because auto mode is expected to work even when the device
        // reports no timings or thermal values.
        device.performanceControl = true;
        if (c.timings) device.timing = timing;
        if (c.thermals) device.thermal = thermal;
        PerformanceService::SetDevice(device);
        Helper::Initialize();
        status = Status{1, 1, 1, 1, 1, 1};
        const bool known = Helper::GetPerformanceStatus(status);
        EXPECT_EQ(known, c.timings && c.thermals);
        const Status expected = known ? Status{12.5f, 9.25f, 16.5f, 0.75f, -0.25f, 2} : Status{};
        EXPECT_EQ(status, expected);
        Helper::SetAutoMode(true);
        EXPECT_TRUE(Helper::AutoMode());
        Helper::SetAutoMode(false);
        EXPECT_FALSE(Helper::AutoMode());
        // Stops the service, so the next case starts it with its own device.
        Helper::Deinitialize();
    }
}

}  // namespace
}  // namespace EngineHostTest
