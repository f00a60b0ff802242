#pragma once

#include "framework/base/Clock.h"
#include "platform/engine/Engine.h"
#include "support/FrameDriver.h"

#include <chrono>
#include <functional>

namespace Framework::Testing {

// One frame of the whole client on the manual clock: the engine's frame
// (components, routines, destructions), then the registry's ticks on the
// same frame time, as the entry component runs them, so routines and
// timers advance together.
class FramePump {
public:
    FramePump(ManualClock& clock, std::chrono::milliseconds frame)
        : mClock(clock), mFrame(frame), mDriver(std::chrono::duration<float>(frame).count()) {}

    // Run after each frame (a tracker tick, a fake's next frame).
    std::function<void()> afterFrame;

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            mClock.Advance(mFrame);
            Engine::RunFrame();
            mDriver.Step();
            if (afterFrame) afterFrame();
        }
    }
    // Frames until at least `ms` milliseconds have passed.
    void Run(std::chrono::milliseconds ms) {
        const auto frames = (ms + mFrame - std::chrono::milliseconds(1)) / mFrame;
        Step(static_cast<int>(frames));
    }

private:
    ManualClock& mClock;
    std::chrono::milliseconds mFrame;
    FrameDriver mDriver;
};

}  // namespace Framework::Testing
