#pragma once

namespace Engine {

// An axis-aligned rectangle in pixels, origin at the bottom left.
struct Rect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

    float XMax() const noexcept { return x + width; }
    float YMax() const noexcept { return y + height; }

    friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace Engine
