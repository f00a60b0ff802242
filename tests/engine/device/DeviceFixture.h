#pragma once

#include "engine/EngineHostFixture.h"
#include "platform/device/FakeSystemInfoProvider.h"
#include "platform/device/PerformanceService.h"
#include "platform/device/SystemInfo.h"
#include "platform/engine/services/display/QualitySettings.h"

#include <memory>

namespace EngineHostTest {

// An engine host on a described device and platform, with the default four
// quality levels and no performance service.
class DeviceFixture : public EngineHostFixture {
protected:
    void SetUp() override {
        EngineHostFixture::SetUp();
        Engine::QualitySettings::Reset();
        Engine::Device::PerformanceService::Reset();
    }
    void TearDown() override {
        Engine::Device::SystemInfo::SetProvider(nullptr);
        Engine::Device::PerformanceService::Reset();
        Engine::QualitySettings::Reset();
        EngineHostFixture::TearDown();
    }

public:
    static void UseDevice(Engine::RuntimePlatform platform, Engine::Device::SystemInfo info = {}) {
        Engine::ApplicationInfo application = Engine::Application::Info();
        application.platform = platform;
        Engine::Application::Configure(application);
        Engine::Device::SystemInfo::SetProvider(std::make_shared<Engine::Device::FakeSystemInfoProvider>(info));
    }

    // 8 cores at 2,500 MHz, 4,096 MB of graphics memory with all five
    // features, 6,144 MB of system memory: every score 1.0.
    static Engine::Device::SystemInfo TopDevice() {
        Engine::Device::SystemInfo info;
        info.processorCount = 8;
        info.processorFrequencyMhz = 2500;
        info.graphicsMemoryMb = 4096;
        info.supportsAstc4x4 = true;
        info.supportsAstcHdr4x4 = true;
        info.supportsComputeShaders = true;
        info.supportsAsyncCompute = true;
        info.supportsAsyncGpuReadback = true;
        info.systemMemoryMb = 6144;
        return info;
    }
};

}  // namespace EngineHostTest
