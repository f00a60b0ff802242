#pragma once

#include "platform/engine/asset/Texture.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

enum class TextureFormat { RGBA32, Alpha8 };

// An image in RGBA8 or in one 8-bit channel, rows top to bottom.
class Texture2D : public Texture {
public:
    static constexpr std::uint32_t kMaxSide = 16384;
    static constexpr std::uint64_t kMaxPixels = 64ull << 20;

    Texture2D(std::string name, std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> rgba);
    // Zeroed pixels of the format; no mipmaps are kept.
    Texture2D(std::string name, std::uint32_t width, std::uint32_t height, TextureFormat format);

    // Decodes a PNG of any colour type and depth to RGBA8. Images past the
    // caps are refused from their header, before any pixel memory is taken;
    // every fault raises Framework::FormatException naming `name`.
    static std::shared_ptr<Texture2D> DecodePng(std::span<const std::uint8_t> png, std::string name);
    // The engine's built-in opaque white 4 x 4 texture, one for the process.
    static const std::shared_ptr<const Texture2D>& WhiteTexture();

    const std::string& Name() const noexcept { return mName; }
    std::uint32_t Width() const noexcept { return mWidth; }
    std::uint32_t Height() const noexcept { return mHeight; }
    const std::vector<std::uint8_t>& Pixels() const noexcept { return mPixels; }
    TextureFormat Format() const noexcept { return mFormat; }

    // Level 0 from raw bytes of the texture's format; raises
    // ArgumentException unless there are exactly enough of them.
    void LoadRawTextureData(std::span<const std::uint8_t> bytes);
    std::span<const std::uint8_t> GetRawTextureData() const noexcept { return mPixels; }
    // Uploads to the device: here it only counts.
    void Apply(bool updateMipmaps = true, bool makeNoLongerReadable = false);
    int ApplyCount() const noexcept { return mApplied; }

    int TexelWidth() const override { return static_cast<int>(mWidth); }
    int TexelHeight() const override { return static_cast<int>(mHeight); }
    // Raises InvalidOperationException for an Alpha8 texture.
    std::span<const std::uint8_t> RGBA8() const override;
    const std::string& TextureName() const override { return mName; }

private:
    std::string mName;
    std::uint32_t mWidth;
    std::uint32_t mHeight;
    std::vector<std::uint8_t> mPixels;
    TextureFormat mFormat = TextureFormat::RGBA32;
    int mApplied = 0;
};

}  // namespace Engine
