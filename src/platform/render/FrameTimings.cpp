/*
 * Holds scripted frame timings and dynamic resolution settings in two function-local statics, each
 * created on first use. Timings pass through two stages: Script queues them, and
 * CaptureFrameTimings moves them into a bounded history that GetLatestTimings copies from. The
 * resolution handler and the buffer scales share one state object but reset separately. Nothing
 * here links the scaler's factor to the buffer scales; a caller has to pass sizes to ResizeBuffers
 * itself.
 */
#include "platform/render/FrameTimings.h"

#include <algorithm>
#include <deque>
#include <vector>

namespace Engine::Rendering {
namespace {

struct TimingState {
    std::uint64_t cpuFrequency = 10'000'000;
    std::uint64_t gpuFrequency = 1'000'000'000;
    std::vector<FrameTiming> scripted;
    std::deque<FrameTiming> captured;  // newest first
    int captures = 0;
};

TimingState& Timings() {
    static TimingState state;
    return state;
}

struct HandlerState {
    DynamicResolutionHandler::Scaler scaler;
    DynamicResScalePolicyType policy = DynamicResScalePolicyType::ReturnsMinMaxLerpFactor;
    int registrations = 0;
    float widthScale = 1;
    float heightScale = 1;
};

HandlerState& Handler() {
    static HandlerState state;
    return state;
}

// The platform keeps a short history only.
constexpr std::size_t kHistory = 64;

}  // namespace

std::uint64_t FrameTimingManager::GetCpuTimerFrequency() { return Timings().cpuFrequency; }
std::uint64_t FrameTimingManager::GetGpuTimerFrequency() { return Timings().gpuFrequency; }

// Counts every call, even when nothing was scripted. Pushing each timing to the front makes the
// last scripted one the newest: scripting A then B leaves B, A ahead of the older entries. Once
// the history exceeds 64 entries, the oldest drop off the back.
void FrameTimingManager::CaptureFrameTimings() {
    TimingState& state = Timings();
    ++state.captures;
    for (const FrameTiming& timing : state.scripted) state.captured.push_front(timing);
    state.scripted.clear();
    while (state.captured.size() > kHistory) state.captured.pop_back();
}

std::uint32_t FrameTimingManager::GetLatestTimings(std::uint32_t numFrames, std::span<FrameTiming> timings) {
    const TimingState& state = Timings();
    // The smallest of the three limits wins: asking for 10 with room for 4 and 2 captured writes
    // 2. Entries of the span beyond the returned count are left untouched.
    const std::size_t n = std::min({static_cast<std::size_t>(numFrames), timings.size(), state.captured.size()});
    std::copy_n(state.captured.begin(), n, timings.begin());
    return static_cast<std::uint32_t>(n);
}

void FrameTimingManager::SetTimerFrequencies(std::uint64_t cpu, std::uint64_t gpu) {
    Timings().cpuFrequency = cpu;
    Timings().gpuFrequency = gpu;
}

void FrameTimingManager::Script(const FrameTiming& timing) { Timings().scripted.push_back(timing); }
int FrameTimingManager::CaptureCount() { return Timings().captures; }
// Replaces the whole state, so the timer frequencies return to their defaults along with the
// queue, history and count.
void FrameTimingManager::Reset() { Timings() = TimingState{}; }

void DynamicResolutionHandler::SetDynamicResScaler(Scaler scaler, DynamicResScalePolicyType policy) {
    HandlerState& state = Handler();
    state.scaler = std::move(scaler);
    state.policy = policy;
    // Every call counts as a registration, including one that passes an empty scaler.
    ++state.registrations;
}

bool DynamicResolutionHandler::HasScaler() { return static_cast<bool>(Handler().scaler); }
DynamicResScalePolicyType DynamicResolutionHandler::Policy() { return Handler().policy; }
// Runs the scaler on each call and caches nothing. The result is returned as given; the policy is
// not applied to it.
float DynamicResolutionHandler::CurrentFactor() { return Handler().scaler ? Handler().scaler() : 1.0f; }
int DynamicResolutionHandler::RegistrationCount() { return Handler().registrations; }

// Leaves the width and height scales in the shared state alone; ScalableBufferManager::Reset
// restores those.
void DynamicResolutionHandler::Reset() {
    HandlerState& state = Handler();
    state.scaler = nullptr;
    state.policy = DynamicResScalePolicyType::ReturnsMinMaxLerpFactor;
    state.registrations = 0;
}

float ScalableBufferManager::WidthScaleFactor() { return Handler().widthScale; }
float ScalableBufferManager::HeightScaleFactor() { return Handler().heightScale; }

void ScalableBufferManager::ResizeBuffers(float widthScale, float heightScale) {
    Handler().widthScale = widthScale;
    Handler().heightScale = heightScale;
}

void ScalableBufferManager::Reset() {
    Handler().widthScale = 1;
    Handler().heightScale = 1;
}

}  // namespace Engine::Rendering
