/*
 * Bit flags that combine with | and are tested with HasFlag.
 */
#pragma once

#include <cstdint>

namespace Framework::Event {

enum class EventPoolMode : std::uint8_t {
    Default = 0,
    AllowNoHandler = 1,
    AllowMultiHandler = 2,
    AllowDuplicateHandler = 4,
};

constexpr EventPoolMode operator|(EventPoolMode a, EventPoolMode b) noexcept {
    return static_cast<EventPoolMode>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}

constexpr bool HasFlag(EventPoolMode mode, EventPoolMode flag) noexcept {
    // Comparing with flag, not zero, demands every bit of a combined flag: mode 1 against flag 3
    // gives 1, so false.
    return (static_cast<std::uint8_t>(mode) & static_cast<std::uint8_t>(flag)) == static_cast<std::uint8_t>(flag);
}

}  // namespace Framework::Event
