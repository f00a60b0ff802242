/*
 * Measures time as the distance from a clock reading taken by Start; Stop freezes that distance.
 * Starting again measures from zero instead of resuming.
 */
#pragma once

#include "framework/base/Clock.h"

#include <cstdint>

namespace EngineFramework {

// Milliseconds on the process clock (injectable, so tests slice on fake time).
class Stopwatch {
public:
    void Start() noexcept {
        mStart = Framework::Clock::Current().MonotonicNanoseconds();
        mRunning = true;
    }
    void Stop() noexcept {
        // Read while mRunning is still true; after the flag is cleared, ElapsedNanoseconds would
        // just return the old mStopped.
        mStopped = ElapsedNanoseconds();
        mRunning = false;
    }
    bool IsRunning() const noexcept { return mRunning; }
    std::int64_t ElapsedMilliseconds() const noexcept { return ElapsedNanoseconds() / 1'000'000; }

private:
    std::int64_t ElapsedNanoseconds() const noexcept {
        return mRunning ? Framework::Clock::Current().MonotonicNanoseconds() - mStart : mStopped;
    }

    std::int64_t mStart = 0;
    std::int64_t mStopped = 0;
    bool mRunning = false;
};

}  // namespace EngineFramework
