#pragma once

#include "framework/base/Object.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// An image in RGBA8, rows top to bottom.
class Texture2D : public Framework::Object {
public:
    static constexpr std::uint32_t kMaxSide = 16384;
    static constexpr std::uint64_t kMaxPixels = 64ull << 20;

    Texture2D(std::string name, std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> rgba);

    // Decodes a PNG of any colour type and depth to RGBA8. Images past the
    // caps are refused from their header, before any pixel memory is taken;
    // every fault raises Framework::FormatException naming `name`.
    static std::shared_ptr<Texture2D> DecodePng(std::span<const std::uint8_t> png, std::string name);

    const std::string& Name() const noexcept { return mName; }
    std::uint32_t Width() const noexcept { return mWidth; }
    std::uint32_t Height() const noexcept { return mHeight; }
    const std::vector<std::uint8_t>& Pixels() const noexcept { return mPixels; }

private:
    std::string mName;
    std::uint32_t mWidth;
    std::uint32_t mHeight;
    std::vector<std::uint8_t> mPixels;
};

}  // namespace Engine
