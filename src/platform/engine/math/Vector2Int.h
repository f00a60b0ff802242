#pragma once

#include <cstdint>

namespace Engine {

// A pair of 32-bit integers: grid cells, offsets.
struct Vector2Int {
    std::int32_t x = 0;
    std::int32_t y = 0;

    friend constexpr bool operator==(const Vector2Int&, const Vector2Int&) = default;
};

}  // namespace Engine
