#pragma once

#include "platform/engine/asset/Texture.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace Engine {

enum class RenderTextureFormat : std::int32_t {
    ARGB32 = 0,
    Depth = 1,
    ARGBHalf = 2,
    Shadowmap = 3,
    RGB565 = 4,
    Default = 7,
    // Four signed normalised 8-bit channels.
    RGBA8SNorm = 8,
    DefaultHDR = 9,
    R8 = 16,
    RGB111110Float = 22,
};
enum class FilterMode : std::int32_t { Point = 0, Bilinear = 1, Trilinear = 2 };
enum class TextureWrapMode : std::int32_t { Repeat = 0, Clamp = 1 };

// What a render texture is made of.
struct RenderTextureDescriptor {
    int width = 0;
    int height = 0;
    RenderTextureFormat colorFormat = RenderTextureFormat::ARGB32;
    int depthBufferBits = 0;
    bool sRGB = false;
    bool useMipMap = false;
    int msaaSamples = 1;
    bool autoGenerateMips = false;

    friend bool operator==(const RenderTextureDescriptor&, const RenderTextureDescriptor&) = default;
};

// A texture the GPU draws into. The render pipeline draws nothing here: a
// write only counts, so that tests can tell which texture holds the last
// result. Code that computes pixels (the UI layer's blits) writes RGBA8
// texels, which are taken on first use; the depth buffer is only a number.
class RenderTexture : public Texture {
public:
    explicit RenderTexture(const RenderTextureDescriptor& descriptor, std::string name = {});
    RenderTexture(int width, int height, int depthBits, RenderTextureFormat format);
    ~RenderTexture() override;

    const std::string& Name() const noexcept { return mName; }
    void SetName(std::string name) { mName = std::move(name); }
    const RenderTextureDescriptor& Descriptor() const noexcept { return mDescriptor; }
    int Width() const noexcept { return mDescriptor.width; }
    int Height() const noexcept { return mDescriptor.height; }
    int DepthBits() const noexcept { return mDescriptor.depthBufferBits; }
    FilterMode GetFilterMode() const noexcept { return mFilterMode; }
    void SetFilterMode(FilterMode mode) noexcept { mFilterMode = mode; }
    TextureWrapMode WrapMode() const noexcept { return mWrapMode; }
    void SetWrapMode(TextureWrapMode mode) noexcept { mWrapMode = mode; }

    // Device memory: taken by Create (or the first write), given back by
    // Release with the texels; the object stays usable.
    void Create();
    void Release();
    bool IsCreated() const noexcept { return mCreated; }

    // A draw or blit landed in this texture during frame `frame`.
    void NoteWrite(std::int64_t frame);
    int WriteCount() const noexcept { return mWrites; }
    std::int64_t LastWriteFrame() const noexcept { return mLastWriteFrame; }

    // The temporary pool: a released texture of the same descriptor and
    // filter is handed out again before a new one is made.
    static std::shared_ptr<RenderTexture> GetTemporary(const RenderTextureDescriptor& descriptor,
                                                       FilterMode filter = FilterMode::Bilinear);
    // Raises InvalidOperationException for a texture that is not a
    // temporary in use.
    static void ReleaseTemporary(const std::shared_ptr<RenderTexture>& texture);
    static int TemporariesInUse();
    static int TemporariesPooled();
    // Empties the pool; textures still in use stay with their holders.
    static void ClearTemporaryPool();

    // Whether the device can draw into that format; all can until a test
    // says otherwise.
    static bool SupportsFormat(RenderTextureFormat format);
    static void SetFormatSupported(RenderTextureFormat format, bool supported);
    // Back to every format supported.
    static void ResetFormatSupport();
    // The device's largest texture side.
    static constexpr int MaxTextureSize() { return 8192; }

    // Textures whose device memory is taken, process-wide.
    static int CreatedCount();

    // The texels, zero until written; taking them creates the texture.
    std::span<std::uint8_t> Pixels();
    int TexelWidth() const override { return Width(); }
    int TexelHeight() const override { return Height(); }
    std::span<const std::uint8_t> RGBA8() const override;
    const std::string& TextureName() const override { return mName; }

    // The texture draws go to when no other is given; none means the
    // screen.
    static std::shared_ptr<RenderTexture> Active();
    static void SetActive(std::shared_ptr<RenderTexture> texture);

private:
    std::string mName;
    RenderTextureDescriptor mDescriptor;
    FilterMode mFilterMode = FilterMode::Bilinear;
    TextureWrapMode mWrapMode = TextureWrapMode::Repeat;
    bool mCreated = false;
    bool mTemporaryInUse = false;
    int mWrites = 0;
    std::int64_t mLastWriteFrame = -1;
    mutable std::vector<std::uint8_t> mPixels;
};

}  // namespace Engine
