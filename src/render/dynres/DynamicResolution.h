#pragma once

#include "platform/engine/object/Behaviour.h"
#include "platform/render/FrameTimings.h"

#include <array>
#include <cstdint>
#include <optional>

// Keeps the GPU frame time inside the frame budget by steering one scale
// factor between 0 and 1, handed to the platform's dynamic-resolution
// handler as a lerp factor between its minimum and maximum sizes. It drops
// at once when a frame runs over or GPU time grows faster than the headroom,
// and rises in small steps after a long run of frames with headroom.
class DynamicResolution : public Engine::Behaviour {
public:
    static inline double DesiredFrameRate = 60;
    static inline double DesiredFrameTime = 1000.0 / 60;
    static inline float CurrentScaleFactor = 1.0f;
    static inline bool CanUpdate = false;
    static inline bool SystemEnabled = true;
    static inline bool PlatformSupported = true;
    static inline bool HasDoneOneTimeInit = false;
    static inline int FramesUntilInit = 1;

    static constexpr std::uint32_t ScaleRaiseCounterLimit = 360;
    static constexpr std::uint32_t ScaleRaiseCounterSmallIncrement = 3;
    static constexpr std::uint32_t ScaleRaiseCounterBigIncrement = 10;
    static constexpr double HeadroomThreshold = 0.06;
    static constexpr double DeltaThreshold = 0.035;
    static constexpr double ScaleIncreaseBasis = 0.035;
    static constexpr double ScaleIncreaseSmallFactor = 0.25;
    static constexpr double ScaleIncreaseBigFactor = 1.0;
    static constexpr double ScaleHeadroomClampMin = 0.1;
    static constexpr double ScaleHeadroomClampMax = 0.5;
    static constexpr int NumFrameTimings = 1;

    // Everything one frame reads and writes: the class-wide part and one
    // component's counters.
    struct State {
        double desiredFrameTime = 1000.0 / 60;
        float scale = 1;
        bool canUpdate = false;
        bool systemEnabled = true;
        bool hasDoneOneTimeInit = false;
        int framesUntilInit = 1;
        std::uint32_t frameCount = 0;
        double gpuFrameTime = 0;
        double cpuFrameTime = 0;
        double gpuTimeDelta = 0;
        std::uint32_t scaleRaiseCounter = 0;
    };
    struct StepResult {
        State state;
        bool registerScaler = false;  // this frame hands the scaler over
    };
    // Whether Step reads a timing from this state; the caller captures
    // only then, as the frame statistics would.
    static bool ReadsTiming(const State& state);
    // One frame; `latest` is the newest timing captured this frame, if any.
    static StepResult Step(State state, const std::optional<Engine::Rendering::FrameTiming>& latest);

    static void Enable();
    static void Disable();
    static bool IsEnabled() { return SystemEnabled; }
    static bool IsSupportedOnPlatform() { return PlatformSupported; }
    // A target of 0 or less keeps the old one: the frame budget would be
    // infinite.
    static void SetTargetFramerate(double target);
    static double GetTargetFramerate() { return DesiredFrameRate; }
    static void ResetScale() { CurrentScaleFactor = 1.0f; }
    static float ScalerDelegate() { return CurrentScaleFactor; }

    std::uint32_t FrameCount = 0;
    std::array<Engine::Rendering::FrameTiming, NumFrameTimings> FrameTimings{};
    double GPUFrameTime = 0;
    double CPUFrameTime = 0;
    double GPUTimeDelta = 0;
    std::uint32_t ScaleRaiseCounter = 0;

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    State Capture() const;
    void Store(const State& state);
};
