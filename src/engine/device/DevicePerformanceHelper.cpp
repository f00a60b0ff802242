/*
 * Turns hardware figures into scores, the scores into one quality level, and drives the device's
 * performance service. GetDeviceGraphicLevel asks GetDevicePerformanceScore, which weighs the
 * processor, graphics and memory scores; each of these first tries FixedScore and computes only on
 * Android. The service half keeps no state of its own: each call asks PerformanceService, and
 * Active takes it from uninitialised to running.
 */
#include "engine/device/DevicePerformanceHelper.h"

#include "platform/device/PerformanceService.h"
#include "platform/device/SystemInfo.h"
#include "platform/engine/services/app/Application.h"
#include "platform/engine/services/storage/DevicePreferences.h"
#include "platform/engine/services/display/QualitySettings.h"

#include <algorithm>

namespace Framework::Engine::DevicePerformance {

namespace {

using ::Engine::RuntimePlatform;
using ::Engine::Device::PerformanceService;

constexpr float kNeutralScore = 0.5f;

float Clamp01(float value) { return std::clamp(value, 0.0f, 1.0f); }

// The score of a platform without the formulas, or none on Android.
bool FixedScore(float& score) {
    switch (::Engine::Application::Platform()) {
        // The score is left unwritten here, so on Android the caller must set it itself.
        case RuntimePlatform::Android: return false;
        case RuntimePlatform::ApplePhone: score = 0.5f; return true;
        default: score = 1.0f; return true;
    }
}

// Always answers false, so that a caller can set the neutral score and report the missing figure
// in one return statement.
bool Neutral(float& score) {
    score = kNeutralScore;
    return false;
}

}  // namespace

bool DevicePerformanceHelper::GetCPUPerformanceScore(float& score) {
    if (FixedScore(score)) return true;
    const auto info = ::Engine::Device::SystemInfo::Current();
    const int cores = info.processorCount;
    const int frequency = info.processorFrequencyMhz;
    if (cores <= 0 || frequency <= 0) return Neutral(score);
    // Eight cores or 2500 MHz fill their share, and more adds nothing. Four cores at 2000 MHz give
    // 0.5 * 0.6 + 0.8 * 0.4 = 0.62.
    score = Clamp01(static_cast<float>(cores) * 0.125f) * 0.6f + Clamp01(static_cast<float>(frequency) / 2500.0f) * 0.4f;
    return true;
}

bool DevicePerformanceHelper::GetGPUPerformanceScore(float& score) {
    if (FixedScore(score)) return true;
    const auto info = ::Engine::Device::SystemInfo::Current();
    const int memory = info.graphicsMemoryMb;
    if (memory <= 0) return Neutral(score);
    float features = 0;
    if (info.supportsAstc4x4) features += 0.15f;
    if (info.supportsAstcHdr4x4) features += 0.15f;
    if (info.supportsComputeShaders) features += 0.3f;
    if (info.supportsAsyncCompute) features += 0.2f;
    if (info.supportsAsyncGpuReadback) features += 0.2f;
    // The five weights add up to 1, so the cap matters only for floating-point rounding.
    features = std::min(features, 1.0f);
    // Memory and features count half each, with memory full at 4096 MB. 2048 MB with ASTC 4x4 and
    // compute shaders gives 0.5 * 0.5 + 0.45 * 0.5 = 0.475.
    score = Clamp01(static_cast<float>(memory) / 4096.0f) * 0.5f + features * 0.5f;
    return true;
}

bool DevicePerformanceHelper::GetMemoryPerformanceScore(float& score) {
    if (FixedScore(score)) return true;
    const int memory = ::Engine::Device::SystemInfo::Current().systemMemoryMb;
    if (memory <= 0) return Neutral(score);
    // Full at 6144 MB; 3072 MB gives 0.5.
    score = Clamp01(static_cast<float>(memory) / 6144.0f);
    return true;
}

bool DevicePerformanceHelper::GetDevicePerformanceScore(float& performanceScore) {
    if (FixedScore(performanceScore)) return true;
    float cpu = 0;
    float gpu = 0;
    float memory = 0;
    const bool cpuKnown = GetCPUPerformanceScore(cpu);
    const bool gpuKnown = GetGPUPerformanceScore(gpu);
    const bool memoryKnown = GetMemoryPerformanceScore(memory);
    // One unknown part makes the whole score neutral; its 0.5 is not mixed with the known parts.
    if (!cpuKnown || !gpuKnown || !memoryKnown) return Neutral(performanceScore);
    // Parts of 0.62, 0.475 and 0.5 give 0.186 + 0.19 + 0.15 = 0.526, just enough for level 1.
    performanceScore = cpu * 0.3f + gpu * 0.4f + memory * 0.3f;
    return true;
}

bool DevicePerformanceHelper::GetDeviceGraphicLevel(int& qualityLevelIndex) {
    qualityLevelIndex = 0;
    const int levels = ::Engine::QualitySettings::LevelCount();
    if (levels <= 0) return false;
    int level = 0;
    float score = 0;
    // An unknown score leaves level 0, and so does exactly 0.5, the Apple phone's fixed score. The
    // fixed 1.0 of the other platforms gives level 2.
    if (GetDevicePerformanceScore(score) && score > 0.5f) level = score < 0.85f ? 1 : 2;
    // The computed level is only the default for the stored one. Clamping comes after the lookup,
    // so it covers both: with three quality levels an override of 7 becomes 2 and -1 becomes 0.
    level = ::Engine::DevicePreferences::GetInt(OverrideQualityLevelFlag, level);
    qualityLevelIndex = std::clamp(level, 0, levels - 1);
    return true;
}

bool DevicePerformanceHelper::SupportDynamicResolution() {
    using ::Engine::Device::GraphicsDeviceType;
    const GraphicsDeviceType api = ::Engine::Device::SystemInfo::Current().graphicsDeviceType;
    switch (::Engine::Application::Platform()) {
        case RuntimePlatform::Android: return api == GraphicsDeviceType::Vulkan;
        case RuntimePlatform::ApplePhone:
        case RuntimePlatform::AppleDesktop: return api == GraphicsDeviceType::Metal;
        case RuntimePlatform::Windows: return api == GraphicsDeviceType::Direct3D12;
        default: return false;
    }
}

void DevicePerformanceHelper::Initialize() { PerformanceService::Initialize(); }

void DevicePerformanceHelper::Deinitialize() { PerformanceService::Deinitialize(); }

bool DevicePerformanceHelper::IsAvailable() { return PerformanceService::IsAvailable(); }

bool DevicePerformanceHelper::IsActive() { return PerformanceService::IsRunning(); }

bool DevicePerformanceHelper::Active() {
    if (!IsAvailable()) return false;
    if (PerformanceService::IsRunning()) return true;
    if (!PerformanceService::IsInitialized()) Initialize();
    // Asked again because Initialize returns nothing; this is how a failed initialisation shows.
    if (!PerformanceService::IsInitialized()) return false;
    // Reached only when the service is about to start; one that already runs keeps the setting it
    // has.
    PerformanceService::SetAdaptiveResolutionEnabled(SupportDynamicResolution());
    PerformanceService::Start();
    return true;
}

void DevicePerformanceHelper::Deactivate() {
    if (PerformanceService::IsRunning()) PerformanceService::Stop();
}

void DevicePerformanceHelper::SetupFpsMode(bool) {}

bool DevicePerformanceHelper::AutoMode() { return PerformanceService::AutomaticPerformanceControl(); }

void DevicePerformanceHelper::SetAutoMode(bool enabled) { PerformanceService::SetAutomaticPerformanceControl(enabled); }

bool DevicePerformanceHelper::GetPerformanceStatus(PerformanceStatus& status) {
    status = {};
    if (!IsAvailable()) return false;
    const auto timing = PerformanceService::Timing();
    const auto thermal = PerformanceService::Thermal();
    // Both readings are needed before any field is written, so a caller gets a full status or a
    // zeroed one, never half of each.
    if (!timing || !thermal) return false;
    status.AverageCpuFrameTime = timing->averageCpuFrameTime;
    status.AverageGpuFrameTime = timing->averageGpuFrameTime;
    status.AverageFrameTime = timing->averageFrameTime;
    status.TemperatureLevel = thermal->temperatureLevel;
    status.TemperatureTrend = thermal->temperatureTrend;
    status.TemperatureWarn = thermal->warningLevel;
    return true;
}

}  // namespace Framework::Engine::DevicePerformance
