/*
 * Steers a render scale between 0 and 1 to keep the GPU frame time within the desired one. Update
 * copies the fields into a State with Capture, fetches a frame timing if ReadsTiming says Step can
 * use it, lets Step compute the next state and writes that back with Store. Step works on its own
 * copy and calls no engine service. It lowers the scale at once but raises it only after a counter
 * has filled over several favourable steps.
 */
#include "render/dynres/DynamicResolution.h"

#include "platform/engine/services/Console.h"

#include <algorithm>
#include <string>

namespace {

using Engine::Rendering::FrameTiming;

float Clamp01(double value) { return static_cast<float>(std::clamp(value, 0.0, 1.0)); }

}  // namespace

bool DynamicResolution::ReadsTiming(const State& state) {
    if (!state.systemEnabled) return false;
    // Mirrors the gates in Step, which may turn canUpdate on in the same call. With frameCount 0
    // Step ignores the timing, so none is fetched.
    const bool canUpdate = state.canUpdate || (!state.hasDoneOneTimeInit && state.framesUntilInit == 0);
    return canUpdate && state.frameCount > 0;
}

DynamicResolution::StepResult DynamicResolution::Step(State s, const std::optional<FrameTiming>& latest) {
    StepResult result;
    if (!s.systemEnabled) {
        result.state = s;
        return result;
    }
    if (!s.hasDoneOneTimeInit) {
        // Tested before the decrement: with framesUntilInit at 2, two steps only count down and
        // the third does the init, then carries on into the scaling below.
        if (s.framesUntilInit == 0) {
            s.canUpdate = true;
            result.registerScaler = true;
            s.hasDoneOneTimeInit = true;
        }
        --s.framesUntilInit;
    }
    if (!s.canUpdate) {
        result.state = s;
        return result;
    }

    // Used as a flag here: the first active step sets it to 1 and takes no timing.
    if (s.frameCount == 0) {
        s.frameCount = 1;
    } else if (latest && latest->cpuTimeFrameComplete >= latest->cpuTimePresentCalled) {
        // A frame that completed before its present was not measured whole.
        if (s.gpuFrameTime != 0) s.gpuTimeDelta = latest->gpuFrameTime - s.gpuFrameTime;
        // Overwritten only after the delta was taken from the old value. An old value of 0 means
        // no earlier reading, and the delta then stays as it was.
        s.gpuFrameTime = latest->gpuFrameTime;
        s.cpuFrameTime = latest->cpuFrameTime;
    }

    // When no usable timing came, the times and delta of the last step still apply here.
    const double headroom = s.desiredFrameTime - s.gpuFrameTime;
    if (headroom < 0) {
        s.scaleRaiseCounter = 0;
        // The cut matches the share of the overrun: with 16 ms desired and 20 ms measured,
        // headroom is -4 and the scale drops by 0.25.
        s.scale = Clamp01(s.scale + headroom / s.desiredFrameTime);
    } else if (s.gpuTimeDelta > headroom) {
        // Still within budget, but another rise of this size would break it: 15 ms of 16 with a
        // delta of 2 exceeds the headroom of 1, so the scale drops by 0.125.
        s.scaleRaiseCounter = 0;
        s.scale = Clamp01(s.scale - s.gpuTimeDelta / s.desiredFrameTime);
    } else {
        // A falling GPU time adds the big increment; a nearly steady one adds the small increment,
        // and only with enough headroom. Otherwise the counter keeps its value.
        if (s.gpuTimeDelta < 0) {
            s.scaleRaiseCounter += ScaleRaiseCounterBigIncrement;
        } else if (headroom > HeadroomThreshold * s.desiredFrameTime &&
                   s.gpuTimeDelta < DeltaThreshold * s.desiredFrameTime) {
            s.scaleRaiseCounter += ScaleRaiseCounterSmallIncrement;
        }
        if (s.scaleRaiseCounter >= ScaleRaiseCounterLimit) {
            s.scaleRaiseCounter = 0;
            const double ratio = headroom / s.desiredFrameTime;
            // Maps the headroom share onto 0 to 1 across the clamp range. If that range were 0.1
            // to 0.5, a share of 0.3 would give 0.5, and the raise would lie halfway between the
            // small and big factors.
            const double t = ratio < ScaleHeadroomClampMin ? 0
                                                           : (std::min(ratio, ScaleHeadroomClampMax) - ScaleHeadroomClampMin) /
                                                                 (ScaleHeadroomClampMax - ScaleHeadroomClampMin);
            const double blend = std::clamp(t, 0.0, 1.0);
            s.scale = Clamp01(s.scale + ScaleIncreaseBasis * (ScaleIncreaseSmallFactor +
                                                              (ScaleIncreaseBigFactor - ScaleIncreaseSmallFactor) * blend));
        }
    }
    result.state = s;
    return result;
}

void DynamicResolution::Enable() {
    if (PlatformSupported) SystemEnabled = true;
}

void DynamicResolution::Disable() {
    if (!PlatformSupported) return;
    SystemEnabled = false;
    ResetScale();
}

void DynamicResolution::SetTargetFramerate(double target) {
    // Written as a negation so that NaN is refused too; target <= 0 would let it through.
    if (!(target > 0)) {
        Engine::Console::LogWarning("DynamicResolution: target frame rate " + std::to_string(target) +
                                    " is not positive; keeping " + std::to_string(DesiredFrameRate));
        return;
    }
    DesiredFrameRate = target;
    // Milliseconds per frame: 60 gives about 16.67.
    DesiredFrameTime = 1000.0 / target;
    ResetScale();
}

DynamicResolution::State DynamicResolution::Capture() const {
    State s;
    s.desiredFrameTime = DesiredFrameTime;
    s.scale = CurrentScaleFactor;
    s.canUpdate = CanUpdate;
    s.systemEnabled = SystemEnabled;
    s.hasDoneOneTimeInit = HasDoneOneTimeInit;
    s.framesUntilInit = FramesUntilInit;
    s.frameCount = FrameCount;
    s.gpuFrameTime = GPUFrameTime;
    s.cpuFrameTime = CPUFrameTime;
    s.gpuTimeDelta = GPUTimeDelta;
    s.scaleRaiseCounter = ScaleRaiseCounter;
    return s;
}

// Leaves out desiredFrameTime and systemEnabled, which Step only reads. A field that Step changes
// must be listed here, or its change is lost after the frame.
void DynamicResolution::Store(const State& s) {
    CurrentScaleFactor = s.scale;
    CanUpdate = s.canUpdate;
    HasDoneOneTimeInit = s.hasDoneOneTimeInit;
    FramesUntilInit = s.framesUntilInit;
    FrameCount = s.frameCount;
    GPUFrameTime = s.gpuFrameTime;
    CPUFrameTime = s.cpuFrameTime;
    GPUTimeDelta = s.gpuTimeDelta;
    ScaleRaiseCounter = s.scaleRaiseCounter;
}

void DynamicResolution::Start() {
    using Engine::Rendering::FrameTimingManager;
    // Without both timers there is nothing to steer by. Clearing PlatformSupported also turns
    // later Enable and Disable calls into no-ops.
    if (FrameTimingManager::GetCpuTimerFrequency() == 0 || FrameTimingManager::GetGpuTimerFrequency() == 0) {
        SystemEnabled = false;
        PlatformSupported = false;
    }
}

void DynamicResolution::Update() {
    using Engine::Rendering::FrameTimingManager;
    const State state = Capture();
    std::optional<FrameTiming> latest;
    if (ReadsTiming(state)) {
        FrameTimingManager::CaptureFrameTimings();
        if (FrameTimingManager::GetLatestTimings(NumFrameTimings, FrameTimings) > 0) latest = FrameTimings[0];
    }
    const StepResult result = Step(state, latest);
    Store(result.state);
    // Step sets this only when it performs the one-time init, so ordinary frames do not register
    // the delegate again.
    if (result.registerScaler) {
        Engine::Rendering::DynamicResolutionHandler::SetDynamicResScaler(
            &DynamicResolution::ScalerDelegate, Engine::Rendering::DynamicResScalePolicyType::ReturnsMinMaxLerpFactor);
    }
}

void DynamicResolution::OnDestroy() {
    if (SystemEnabled) ResetScale();
}
