#pragma once

#include <cstdint>

namespace EngineFramework {

// The mirroring steps an element takes in a right-to-left language.
enum class ArabLayoutStyle : std::int32_t {
    None = 0,
    PosX = 1,                    // anchors, pivot and position
    TextAlignX = 2,              // the label's alignment
    LoadingBarFlipX = 4,         // a horizontal slider's direction
    NodeFlipX = 8,               // horizontal scale
    RotateFlip = 16,             // rotation about the view axis
    ListViewFlipX = 32,          // no step
    GridLayoutGroupFlipX = 64,   // start corner and child alignment
    LayoutGroupFlipX = 128,      // child alignment
};

constexpr ArabLayoutStyle operator|(ArabLayoutStyle a, ArabLayoutStyle b) noexcept {
    return static_cast<ArabLayoutStyle>(static_cast<std::int32_t>(a) | static_cast<std::int32_t>(b));
}
constexpr ArabLayoutStyle operator&(ArabLayoutStyle a, ArabLayoutStyle b) noexcept {
    return static_cast<ArabLayoutStyle>(static_cast<std::int32_t>(a) & static_cast<std::int32_t>(b));
}
constexpr ArabLayoutStyle operator^(ArabLayoutStyle a, ArabLayoutStyle b) noexcept {
    return static_cast<ArabLayoutStyle>(static_cast<std::int32_t>(a) ^ static_cast<std::int32_t>(b));
}
constexpr ArabLayoutStyle operator~(ArabLayoutStyle a) noexcept {
    return static_cast<ArabLayoutStyle>(~static_cast<std::int32_t>(a));
}
constexpr ArabLayoutStyle& operator|=(ArabLayoutStyle& a, ArabLayoutStyle b) noexcept { return a = a | b; }
constexpr ArabLayoutStyle& operator&=(ArabLayoutStyle& a, ArabLayoutStyle b) noexcept { return a = a & b; }
constexpr ArabLayoutStyle& operator^=(ArabLayoutStyle& a, ArabLayoutStyle b) noexcept { return a = a ^ b; }

constexpr bool HasFlag(ArabLayoutStyle style, ArabLayoutStyle flag) noexcept {
    return (style & flag) == flag && flag != ArabLayoutStyle::None;
}

}  // namespace EngineFramework
