// Textures come from content packages: decoding any bytes must never crash,
// and no image past the caps may take its pixel memory.
#include "platform/engine/asset/Texture2D.h"

#include "framework/base/Exceptions.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const auto texture = Engine::Texture2D::DecodePng(std::span<const std::uint8_t>(data, size), "fuzz.png");
        if (texture->Width() > Engine::Texture2D::kMaxSide || texture->Height() > Engine::Texture2D::kMaxSide ||
            texture->Pixels().size() != std::size_t{texture->Width()} * texture->Height() * 4) {
            std::abort();
        }
    } catch (const Framework::FormatException&) {
        // A damaged or oversized image is refused: the expected outcome.
    }
    return 0;
}
