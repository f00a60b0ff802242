#pragma once

#include "framework/base/Clock.h"
#include "platform/engine/Engine.h"
#include "support/FrameDriver.h"

#include <chrono>
#include <functional>

namespace Framework::Testing {

// One frame of the whole client on the manual clock: the registry's ticks,
// which the entry component runs from its updates, then the rest of the
// engine's frame (routines, destructions) on the same frame time, so
// routines and timers advance together and a timer made by a routine
// first counts in the next frame.
class FramePump {
public:
    FramePump(ManualClock& clock, std::chrono::milliseconds frame)
        : mClock(clock), mFrame(frame), mDriver(std::chrono::duration<float>(frame).count()) {}

    // Run after each frame (a tracker tick, a fake's next frame).
    std::function<void()> afterFrame;

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            mClock.Advance(mFrame);
            mDriver.Step();
            Engine::RunFrame();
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
