#pragma once

#include <cstdint>
#include <string_view>

namespace Framework {

enum class LogLevel : std::uint8_t {
    Debug = 1,
    Info = 2,
    Warning = 3,
    Error = 4,
    Fatal = 5,
};

// The level's name, empty for a value that is none of them.
std::string_view EnumName(LogLevel level) noexcept;

}  // namespace Framework
