#pragma once

#include <cmath>
#include <cstdint>

namespace Engine {

// A linear RGBA colour with components from 0 to 1.
struct Color {
    float r = 0;
    float g = 0;
    float b = 0;
    float a = 1;

    // Red, green and blue taken from sRGB gamma to linear values; alpha as is.
    Color Linear() const noexcept { return {GammaToLinear(r), GammaToLinear(g), GammaToLinear(b), a}; }
    static float GammaToLinear(float c) noexcept {
        return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
    }

    friend constexpr bool operator==(const Color&, const Color&) = default;
};

// An 8-bit RGBA colour.
struct Color32 {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 255;

    friend constexpr bool operator==(const Color32&, const Color32&) = default;
};

}  // namespace Engine
