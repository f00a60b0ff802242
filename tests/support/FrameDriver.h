#pragma once

#include "framework/module/FrameworkManager.h"

namespace Framework::Testing {

// Pumps the registry's ticks the way the entry component does, on made-up
// frame times: scaled time is the frame's real time times the time scale.
class FrameDriver {
public:
    explicit FrameDriver(float frameSeconds = 1.0f / 30.0f) : mFrameSeconds(frameSeconds) {}

    void SetFrameSeconds(float seconds) noexcept { mFrameSeconds = seconds; }
    void SetTimeScale(float scale) noexcept { mTimeScale = scale; }
    int FrameCount() const noexcept { return mFrameCount; }

    // One frame: update, late update, end of frame.
    void Step() {
        ++mFrameCount;
        const float scaled = mFrameSeconds * mTimeScale;
        FrameworkManager::Update(scaled, mFrameSeconds, mFrameCount);
        FrameworkManager::LateUpdate(scaled, mFrameSeconds);
        FrameworkManager::EndOfFrameUpdate(scaled, mFrameSeconds);
    }
    void Step(int frames) {
        for (int i = 0; i < frames; ++i) Step();
    }

private:
    float mFrameSeconds;
    float mTimeScale = 1.0f;
    int mFrameCount = 0;
};

}  // namespace Framework::Testing
