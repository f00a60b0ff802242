/*
 * Builds textures from ready pixels, a zeroed buffer or PNG bytes, and hands the texels back to
 * readers. The buffer's size is settled at construction, and raw loads must match it exactly.
 * Decoding runs from header to size check to pixels, and its failures leave through one helper
 * that releases libpng's state.
 */
#include "platform/engine/asset/Texture2D.h"

#include "framework/base/Exceptions.h"

#include <png.h>

#include <cstring>

namespace Engine {

Texture2D::Texture2D(std::string name, std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> rgba)
    : mName(std::move(name)), mWidth(width), mHeight(height), mPixels(std::move(rgba)) {}

// Alpha8 takes one byte a pixel and RGBA32 four, so 4 x 4 needs 16 or 64 bytes.
Texture2D::Texture2D(std::string name, std::uint32_t width, std::uint32_t height, TextureFormat format)
    : mName(std::move(name)),
      mWidth(width),
      mHeight(height),
      mPixels(std::size_t{width} * height * (format == TextureFormat::Alpha8 ? 1 : 4)),
      mFormat(format) {}

std::span<const std::uint8_t> Texture2D::RGBA8() const {
    if (mFormat != TextureFormat::RGBA32) throw Framework::InvalidOperationException("The texture holds no RGBA8 texels.");
    return mPixels;
}

void Texture2D::LoadRawTextureData(std::span<const std::uint8_t> bytes) {
    if (bytes.size() != mPixels.size()) {
        throw Framework::ArgumentException(mName + ": " + std::to_string(bytes.size()) + " bytes for a level of " +
                                           std::to_string(mPixels.size()));
    }
    std::memcpy(mPixels.data(), bytes.data(), bytes.size());
}

void Texture2D::Apply(bool, bool) { ++mApplied; }

std::shared_ptr<Texture2D> Texture2D::DecodePng(std::span<const std::uint8_t> png, std::string name) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    // libpng checks this version field, and expects the rest of the structure zeroed beforehand.
    image.version = PNG_IMAGE_VERSION;
    // Never returns: it builds the message, frees the image, then throws, so the code after each
    // check can rely on success.
    auto fail = [&](const std::string& what) {
        const std::string message = name + ": " + what + (image.message[0] ? std::string(" (") + image.message + ")" : "");
        png_image_free(&image);
        throw Framework::FormatException(message);
    };
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) fail("not a PNG image");
    // The area has its own cap: 16384 x 16384 passes the side test but exceeds 67108864 pixels.
    if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide ||
        std::uint64_t{image.width} * image.height > kMaxPixels) {
        fail("image of " + std::to_string(image.width) + "x" + std::to_string(image.height) + " pixels over the caps");
    }
    // Set before PNG_IMAGE_SIZE, which computes the byte count from the format.
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) fail("damaged PNG image");
    const std::uint32_t width = image.width;
    const std::uint32_t height = image.height;
    png_image_free(&image);
    return std::make_shared<Texture2D>(std::move(name), width, height, std::move(pixels));
}

}  // namespace Engine

namespace Engine {

const std::shared_ptr<const Texture2D>& Texture2D::WhiteTexture() {
    // Created on the first call; later calls share it.
    static const std::shared_ptr<const Texture2D> white =
        std::make_shared<const Texture2D>("white", 4, 4, std::vector<std::uint8_t>(4 * 4 * 4, 255));
    return white;
}

}  // namespace Engine
