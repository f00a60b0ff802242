#pragma once

#include <cstdint>

namespace Engine {

// Frame timing, read from the process clock (Framework::Clock::Current()) at
// the start of every frame. Main thread only, except RealtimeSinceStartup.
class Time {
public:
    // Scaled time of the current frame in seconds, at most MaximumDeltaTime.
    static float DeltaTime();
    static float UnscaledDeltaTime();
    // Scaled time since start-up, the sum of DeltaTime.
    static float TimeSinceStartup();
    static float UnscaledTimeSinceStartup();

    static float TimeScale();
    // Raises ArgumentOutOfRangeException for a negative scale.
    static void SetTimeScale(float scale);

    // A frame runs fixed steps for its scaled time, at most MaximumDeltaTime
    // of it; what is left over waits for the next frame.
    static float FixedDeltaTime();
    // Raises ArgumentOutOfRangeException below 0.0001 seconds.
    static void SetFixedDeltaTime(float seconds);
    // The real time one fixed step stands for: FixedDeltaTime / TimeScale
    // (FixedDeltaTime while time stands still).
    static float FixedUnscaledDeltaTime();

    // 1/3 second until set.
    static float MaximumDeltaTime();
    // Raises ArgumentOutOfRangeException unless positive and at most 10
    // seconds.
    static void SetMaximumDeltaTime(float seconds);

    // Frames begun since start-up; the first frame is 1.
    static std::int64_t FrameCount();
    // Real seconds since start-up, read now from the clock; any thread.
    static float RealtimeSinceStartup();
    // The same without the float's loss of precision over long runs.
    static double RealtimeSinceStartupAsDouble();
};

}  // namespace Engine
