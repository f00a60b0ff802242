#include "platform/engine/services/display/FrameTime.h"

#include "framework/base/Clock.h"

#include <algorithm>

namespace Engine {

void FrameTime::Restart() {
    mState = State{};
    mState.startNs = mState.lastFrameNs = Framework::Clock::Current().MonotonicNanoseconds();
}

void FrameTime::BeginFrame() {
    const std::int64_t now = Framework::Clock::Current().MonotonicNanoseconds();
    const float unscaled = static_cast<float>(std::max<std::int64_t>(now - mState.lastFrameNs, 0)) / 1e9f;
    mState.lastFrameNs = now;
    mState.unscaledDeltaTime = unscaled;
    mState.deltaTime = std::min(unscaled, mState.maximumDeltaTime) * mState.timeScale;
    mState.time += mState.deltaTime;
    mState.unscaledTime += unscaled;
    ++mState.frameCount;
}

void FrameTime::AccumulateFixedTime() {
    // Capped, so that no time scale makes one frame run fixed steps without
    // end. No scaled time (stopped, or an empty frame on an infinite scale,
    // whose time is not a number) adds none.
    const float scaled = mState.deltaTime;
    if (!(scaled > 0)) return;
    mState.fixedAccumulator += std::min(scaled, mState.maximumDeltaTime);
}

bool FrameTime::TakeFixedStep() {
    if (!(mState.fixedAccumulator >= mState.fixedDeltaTime)) return false;
    mState.fixedAccumulator -= mState.fixedDeltaTime;
    return true;
}

}  // namespace Engine
