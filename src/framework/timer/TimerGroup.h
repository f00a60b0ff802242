#pragma once

#include <cstdint>
#include <string_view>

namespace Framework {

// Which registry tick advances a timer.
enum class TimerGroup : std::int32_t {
    Update = 0,
    LateUpdate = 1,
    EndOfFrame = 2,
    MaxCount = 3,
};

std::string_view EnumName(TimerGroup group) noexcept;

}  // namespace Framework
