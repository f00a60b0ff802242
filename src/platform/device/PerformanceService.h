#pragma once

#include <cstdint>
#include <optional>

namespace Engine::Device {

// Average frame times over the service's recent window, in milliseconds.
struct FrameTiming {
    float averageCpuFrameTime = 0;
    float averageGpuFrameTime = 0;
    float averageFrameTime = 0;

    friend bool operator==(const FrameTiming&, const FrameTiming&) = default;
};

struct ThermalMetrics {
    float temperatureLevel = 0;  // 0 cool .. 1 throttling
    float temperatureTrend = 0;  // -1 cooling fast .. 1 heating fast
    std::int32_t warningLevel = 0;  // 0 none, 1 throttling imminent, 2 throttling

    friend bool operator==(const ThermalMetrics&, const ThermalMetrics&) = default;
};

enum class FrameRateMode : std::int32_t {
    Standard = 0,
    High = 1,
};

// What the device's performance service offers; the device side, which
// tests set.
struct PerformanceDevice {
    bool available = false;           // the device has the service at all
    bool initializes = true;          // starting its holder succeeds
    bool performanceControl = false;  // it can steer the clocks itself
    bool dynamicResolution = false;   // it has an adaptive-resolution scaler
    bool highFrameRate = false;       // the display can run the high mode
    std::optional<FrameTiming> timing;     // none: reports no frame timings
    std::optional<ThermalMetrics> thermal; // none: reports no thermal state
};

// The device's performance service: a holder that is initialised, a service
// that runs, automatic performance control, an adaptive-resolution scaler,
// frame-rate modes, frame timings and thermal state. Main thread only.
class PerformanceService {
public:
    static bool IsAvailable();

    // False when the device has no service or its holder fails to start.
    static bool Initialize();
    // Stops the service first when it runs.
    static void Deinitialize();
    static bool IsInitialized();

    // Raises InvalidOperationException when not initialised.
    static void Start();
    static void Stop();
    static bool IsRunning();

    // False, and setting has no effect, while not initialised or when the
    // device cannot steer its clocks.
    static bool AutomaticPerformanceControl();
    static void SetAutomaticPerformanceControl(bool enabled);

    // False, and setting has no effect, while not initialised or without a
    // scaler.
    static bool AdaptiveResolutionEnabled();
    static void SetAdaptiveResolutionEnabled(bool enabled);

    static FrameRateMode GetFrameRateMode();
    // Raises ArgumentException for the high mode on a display without it.
    static void SetFrameRateMode(FrameRateMode mode);

    // None while not initialised or when the device does not report them.
    static std::optional<FrameTiming> Timing();
    static std::optional<ThermalMetrics> Thermal();

    // The device side. Replacing the device deinitialises the service.
    static void SetDevice(const PerformanceDevice& device);
    static const PerformanceDevice& Device();
    // A device without the service, nothing initialised.
    static void Reset();
};

}  // namespace Engine::Device
