/*
 * Gives static access to the frame timing that the World holds and RunFrame advances. Setters
 * check their argument before writing, so a rejected value leaves the old one in place. Only the
 * two realtime functions read the clock when called; the others work from stored values, which
 * stay the same until a new frame or a setter changes them.
 */
#include "platform/engine/Time.h"

#include "platform/engine/World.h"

#include "framework/base/Clock.h"
#include "framework/base/Exceptions.h"

namespace Engine {

namespace {

// Together they bound the fixed steps of one frame (at most 100,000), and
// keep the accumulator small enough that a step always shows in it.
constexpr float kMinimumFixedDeltaTime = 0.0001f;
constexpr float kMaximumFrameTime = 10;

World::TimeState& State() { return World::Get().Time(); }

}  // namespace

float Time::DeltaTime() { return State().deltaTime; }
float Time::UnscaledDeltaTime() { return State().unscaledDeltaTime; }
float Time::TimeSinceStartup() { return State().time; }
float Time::UnscaledTimeSinceStartup() { return State().unscaledTime; }
float Time::TimeScale() { return State().timeScale; }

void Time::SetTimeScale(float scale) {
    // The negated test also rejects NaN, for which every comparison is false. Zero passes and
    // makes scaled time stand still.
    if (!(scale >= 0)) throw Framework::ArgumentOutOfRangeException("The time scale cannot be negative.");
    State().timeScale = scale;
}

float Time::FixedDeltaTime() { return State().fixedDeltaTime; }

void Time::SetFixedDeltaTime(float seconds) {
    if (!(seconds >= kMinimumFixedDeltaTime))
        throw Framework::ArgumentOutOfRangeException("The fixed time step must be at least 0.0001 seconds.");
    State().fixedDeltaTime = seconds;
}

float Time::FixedUnscaledDeltaTime() {
    const auto& state = State();
    // At a scale of 0.5, a step of 0.02 s stands for 0.04 s of real time. At 0 the division is
    // skipped.
    return state.timeScale > 0 ? state.fixedDeltaTime / state.timeScale : state.fixedDeltaTime;
}

float Time::MaximumDeltaTime() { return State().maximumDeltaTime; }

void Time::SetMaximumDeltaTime(float seconds) {
    if (!(seconds > 0 && seconds <= kMaximumFrameTime))
        throw Framework::ArgumentOutOfRangeException("The maximum frame time must be positive and at most 10 seconds.");
    State().maximumDeltaTime = seconds;
}

std::int64_t Time::FrameCount() { return State().frameCount; }

float Time::RealtimeSinceStartup() {
    const std::int64_t now = Framework::Clock::Current().MonotonicNanoseconds();
    // Subtracting as integers keeps the difference exact until the conversion. After 100,000
    // seconds, neighbouring floats are already about 0.008 s apart.
    return static_cast<float>(now - State().startNs) / 1e9f;
}

double Time::RealtimeSinceStartupAsDouble() {
    const std::int64_t now = Framework::Clock::Current().MonotonicNanoseconds();
    // A double holds whole nanoseconds exactly up to 2^53, about 104 days.
    return static_cast<double>(now - State().startNs) / 1e9;
}

}  // namespace Engine
