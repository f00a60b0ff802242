#pragma once

#include <cstdint>

namespace Engine {

// The engine's frame time and its fixed-step accumulator, read from the
// process clock (Framework::Clock::Current()). Main thread only, except for
// the start time, which is set only by Restart.
class FrameTime {
public:
    struct State {
        std::int64_t startNs = 0;
        std::int64_t lastFrameNs = 0;
        std::int64_t frameCount = 0;
        float deltaTime = 0;
        float unscaledDeltaTime = 0;
        float time = 0;
        float unscaledTime = 0;
        float timeScale = 1;
        float fixedDeltaTime = 0.02f;
        float maximumDeltaTime = 1.0f / 3.0f;
        float fixedAccumulator = 0;
    };

    State& Values() noexcept { return mState; }
    const State& Values() const noexcept { return mState; }

    // Back to the defaults, with time starting now.
    void Restart();
    // Reads the clock for a new frame.
    void BeginFrame();
    // Adds the frame's scaled time, at most the maximum frame time, to the
    // fixed steps still to run.
    void AccumulateFixedTime();
    // Takes one fixed step off the accumulator when a whole one is there.
    bool TakeFixedStep();

private:
    State mState;
};

}  // namespace Engine
