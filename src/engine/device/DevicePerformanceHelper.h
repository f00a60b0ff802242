#pragma once

#include <cstdint>
#include <string_view>

namespace Framework::Engine::DevicePerformance {

// What the device is worth, as one graphic level (0, 1 or 2: the engine's
// quality level index), and the device's performance service. Scores lie in
// 0..1; a score that lacks what the device should report is the neutral 0.5
// with the answer false. The formulas apply on Android; the Apple phone
// scores 0.5 and every other platform 1.0. Main thread only.
class DevicePerformanceHelper {
public:
    DevicePerformanceHelper() = delete;

    // The integer device preference that overrides the computed level.
    static constexpr std::string_view OverrideQualityLevelFlag = "OVERRIDE_QUALITY_LEVEL_FLAG";

    // Milliseconds, and the thermal state, as the service reports them.
    struct PerformanceStatus {
        float AverageCpuFrameTime = 0;
        float AverageGpuFrameTime = 0;
        float AverageFrameTime = 0;
        float TemperatureLevel = 0;
        float TemperatureTrend = 0;
        std::int32_t TemperatureWarn = 0;

        friend bool operator==(const PerformanceStatus&, const PerformanceStatus&) = default;
    };

    static bool GetCPUPerformanceScore(float& score);
    static bool GetGPUPerformanceScore(float& score);
    static bool GetMemoryPerformanceScore(float& score);
    // 0.3 processor + 0.4 graphics + 0.3 memory.
    static bool GetDevicePerformanceScore(float& performanceScore);

    // Level 1 above a score of 0.5, 2 from 0.85; the device preference
    // overrides it; clamped to the quality levels. False, with level 0, when
    // the engine has no quality levels.
    static bool GetDeviceGraphicLevel(int& qualityLevelIndex);

    // Whether the service's adaptive resolution can work with the graphics
    // interface the engine renders through on this platform.
    static bool SupportDynamicResolution();

    static void Initialize();
    static void Deinitialize();
    static bool IsAvailable();
    static bool IsActive();
    // Makes the service run; false without the service or when its holder
    // does not start. The adaptive-resolution scaler is enabled exactly when
    // dynamic resolution is supported.
    static bool Active();
    static void Deactivate();
    static void SetupFpsMode(bool isHighFps);
    // The service's automatic performance control; false, and no effect,
    // without the service or its control.
    static bool AutoMode();
    static void SetAutoMode(bool enabled);
    // False, with every field 0, without the service, its frame timings or
    // its thermal metrics.
    static bool GetPerformanceStatus(PerformanceStatus& status);
};

}  // namespace Framework::Engine::DevicePerformance
