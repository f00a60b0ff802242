#pragma once

namespace Engine {

// A linear RGBA colour with components from 0 to 1.
struct Color {
    float r = 0;
    float g = 0;
    float b = 0;
    float a = 1;

    friend constexpr bool operator==(const Color&, const Color&) = default;
};

}  // namespace Engine
