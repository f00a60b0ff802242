#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace Engine::Device {

class ISystemInfoProvider;

// The graphics interface the engine renders through. Null renders nothing.
enum class GraphicsDeviceType : std::int32_t {
    Null = 0,
    OpenGlCore = 1,
    OpenGlEs3 = 2,
    Vulkan = 3,
    Metal = 4,
    Direct3D11 = 5,
    Direct3D12 = 6,
};

// Which texture copies the graphics device can do (flags).
enum class CopyTextureSupport : std::int32_t {
    None = 0,
    Basic = 1,
    Copy3D = 2,
    DifferentTypes = 4,
    TextureToRenderTexture = 8,
    RenderTextureToTexture = 16,
};

constexpr CopyTextureSupport operator|(CopyTextureSupport a, CopyTextureSupport b) noexcept {
    return static_cast<CopyTextureSupport>(static_cast<std::int32_t>(a) | static_cast<std::int32_t>(b));
}

// What the device is: processor, memory, graphics and screen. Numbers the
// device does not report are 0.
struct SystemInfo {
    std::string engineVersion;
    bool isDebugBuild = false;
    // "<system> <release> <machine>", as uname reports them.
    std::string operatingSystem;
    // The name the device goes by (the host name here) and the name of its
    // kind: "Handheld", "Console", "Desktop" or "Unknown".
    std::string deviceName;
    std::string deviceTypeName;

    std::string processorType;
    std::int32_t processorCount = 0;
    std::int32_t processorFrequencyMhz = 0;
    std::int32_t systemMemoryMb = 0;

    std::string graphicsDeviceName;
    std::string graphicsDeviceVendor;
    std::string graphicsDeviceVersion;
    std::int32_t graphicsDeviceId = 0;
    std::int32_t graphicsDeviceVendorId = 0;
    GraphicsDeviceType graphicsDeviceType = GraphicsDeviceType::Null;
    std::int32_t graphicsMemoryMb = 0;
    std::int32_t graphicsShaderLevel = 0;
    std::int32_t supportedRenderTargetCount = 0;
    CopyTextureSupport copyTextureSupport = CopyTextureSupport::None;
    std::int32_t maxTextureSize = 0;
    bool supportsComputeShaders = false;
    bool supportsAsyncCompute = false;
    bool supportsAsyncGpuReadback = false;
    bool supportsAstc4x4 = false;     // the ASTC 4x4 texture format
    bool supportsAstcHdr4x4 = false;  // its HDR form

    std::int32_t screenWidth = 0;
    std::int32_t screenHeight = 0;
    float screenDpi = 0;
    double screenRefreshRateHz = 0;  // of the current resolution

    friend bool operator==(const SystemInfo&, const SystemInfo&) = default;

    // The description of this device, read from its provider once and kept
    // until the provider changes. Safe from any thread.
    static SystemInfo Current();
    // Installs the provider (none restores the Linux one).
    static void SetProvider(std::shared_ptr<const ISystemInfoProvider> provider);
};

}  // namespace Engine::Device
