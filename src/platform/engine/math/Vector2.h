#pragma once

namespace Engine {

// A point or direction in 2D, in single precision as the engine keeps it.
struct Vector2 {
    float x = 0;
    float y = 0;

    constexpr Vector2 operator+(const Vector2& o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(const Vector2& o) const { return {x - o.x, y - o.y}; }
    friend constexpr bool operator==(const Vector2&, const Vector2&) = default;
};

}  // namespace Engine
