/*
 * Carries six timings for one frame and also serves as a per-member accumulator, count or divisor
 * when samples are aggregated.
 */
#pragma once

namespace Framework::Engine::Profiler {

// One frame's timings; a value of 0 or below means "not available".
struct FrameTimeSample {
    float FramesPerSecond = 0;
    float FullFrameTime = 0;
    float MainThreadCPUFrameTime = 0;
    float MainThreadCPUPresentWaitTime = 0;
    float RenderThreadCPUFrameTime = 0;
    float GPUFrameTime = 0;

    FrameTimeSample() = default;
    // Starts the six members at one value, such as positive infinity for a running minimum.
    explicit FrameTimeSample(float initValue)
        : FramesPerSecond(initValue),
          FullFrameTime(initValue),
          MainThreadCPUFrameTime(initValue),
          MainThreadCPUPresentWaitTime(initValue),
          RenderThreadCPUFrameTime(initValue),
          GPUFrameTime(initValue) {}
};

}  // namespace Framework::Engine::Profiler
