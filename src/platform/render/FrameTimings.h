#pragma once

#include <cstdint>
#include <functional>
#include <span>

namespace Engine::Rendering {

// One frame's timings as the platform reports them: times in milliseconds,
// stamps in CPU timer ticks.
struct FrameTiming {
    double cpuFrameTime = 0;
    double gpuFrameTime = 0;
    std::uint64_t cpuTimePresentCalled = 0;
    std::uint64_t cpuTimeFrameComplete = 0;
};

// The platform's frame-timing source. Nothing is measured here: tests
// script the timings the next capture makes visible. Main thread only.
class FrameTimingManager {
public:
    static std::uint64_t GetCpuTimerFrequency();
    static std::uint64_t GetGpuTimerFrequency();
    // Makes the scripted timings since the last capture visible.
    static void CaptureFrameTimings();
    // The newest captured timings first, at most `numFrames` and at most
    // what `timings` holds; returns how many were written.
    static std::uint32_t GetLatestTimings(std::uint32_t numFrames, std::span<FrameTiming> timings);

    // The test side.
    static void SetTimerFrequencies(std::uint64_t cpu, std::uint64_t gpu);
    static void Script(const FrameTiming& timing);
    static int CaptureCount();
    static void Reset();
};

enum class DynamicResScalePolicyType { ReturnsPercentage, ReturnsMinMaxLerpFactor };

// Asks its scaler for a factor whenever the pipeline sizes the frame.
class DynamicResolutionHandler {
public:
    using Scaler = std::function<float()>;
    static void SetDynamicResScaler(Scaler scaler, DynamicResScalePolicyType policy);
    static bool HasScaler();
    static DynamicResScalePolicyType Policy();
    // What the registered scaler answers now; 1 without one.
    static float CurrentFactor();
    static int RegistrationCount();
    static void Reset();
};

// The scales of the buffers that follow dynamic resolution.
class ScalableBufferManager {
public:
    static float WidthScaleFactor();
    static float HeightScaleFactor();
    static void ResizeBuffers(float widthScale, float heightScale);
    static void Reset();
};

}  // namespace Engine::Rendering
