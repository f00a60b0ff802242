/*
 * Models a device's performance service in one process-wide state, where the description set
 * through SetDevice decides which calls take effect. Initialize must succeed before Start, before
 * either switch can be changed and before timing or thermal data comes back. The frame-rate mode
 * stands apart: it depends only on the display and needs no initialisation.
 */
#include "platform/device/PerformanceService.h"

#include "framework/base/Exceptions.h"

namespace Engine::Device {
namespace {

struct ServiceState {
    PerformanceDevice device;
    bool initialized = false;
    bool running = false;
    bool automaticControl = false;
    bool adaptiveResolution = false;
    FrameRateMode frameRateMode = FrameRateMode::Standard;
};

// The state is created on first use, so it also exists for callers that run during static
// initialisation.
ServiceState& State() {
    static ServiceState state;
    return state;
}

}  // namespace

bool PerformanceService::IsAvailable() { return State().device.available; }

bool PerformanceService::Initialize() {
    auto& s = State();
    if (s.device.available && s.device.initializes) s.initialized = true;
    return s.initialized;
}

void PerformanceService::Deinitialize() {
    auto& s = State();
    // The switches are cleared too, so the next Initialize starts with both off. The frame-rate
    // mode is kept.
    s.running = false;
    s.initialized = false;
    s.automaticControl = false;
    s.adaptiveResolution = false;
}

bool PerformanceService::IsInitialized() { return State().initialized; }

void PerformanceService::Start() {
    auto& s = State();
    if (!s.initialized)
        throw Framework::InvalidOperationException("The device performance service is not initialised.");
    s.running = true;
}

// Clears only the running flag: the service stays initialised and both switches keep their values.
void PerformanceService::Stop() { State().running = false; }
bool PerformanceService::IsRunning() { return State().running; }

bool PerformanceService::AutomaticPerformanceControl() { return State().automaticControl; }

void PerformanceService::SetAutomaticPerformanceControl(bool enabled) {
    auto& s = State();
    if (s.initialized && s.device.performanceControl) s.automaticControl = enabled;
}

bool PerformanceService::AdaptiveResolutionEnabled() { return State().adaptiveResolution; }

void PerformanceService::SetAdaptiveResolutionEnabled(bool enabled) {
    auto& s = State();
    if (s.initialized && s.device.dynamicResolution) s.adaptiveResolution = enabled;
}

FrameRateMode PerformanceService::GetFrameRateMode() { return State().frameRateMode; }

void PerformanceService::SetFrameRateMode(FrameRateMode mode) {
    auto& s = State();
    // Checked before the assignment, so a refused mode leaves the current one in force.
    if (mode == FrameRateMode::High && !s.device.highFrameRate)
        throw Framework::ArgumentException("This display has no high frame-rate mode.");
    s.frameRateMode = mode;
}

std::optional<FrameTiming> PerformanceService::Timing() {
    const auto& s = State();
    return s.initialized ? s.device.timing : std::nullopt;
}

std::optional<ThermalMetrics> PerformanceService::Thermal() {
    const auto& s = State();
    return s.initialized ? s.device.thermal : std::nullopt;
}

void PerformanceService::SetDevice(const PerformanceDevice& device) {
    // Comes first so that switches turned on for the old device do not carry over to one that
    // lacks them.
    Deinitialize();
    auto& s = State();
    s.device = device;
    // Keeps the rule that the high mode is set only on a display that can run it; on a capable one
    // the mode carries over.
    if (!device.highFrameRate) s.frameRateMode = FrameRateMode::Standard;
}

// The reference shows the live state, so a later SetDevice or Reset changes what its holder sees.
const PerformanceDevice& PerformanceService::Device() { return State().device; }

// Goes further than Deinitialize: the device description and the frame-rate mode return to their
// defaults as well.
void PerformanceService::Reset() { State() = ServiceState{}; }

}  // namespace Engine::Device
