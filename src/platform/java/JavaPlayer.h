#pragma once

#include <string_view>

namespace Java {

// The engine's player class on the Java side and its static field holding
// the activity the game runs in (none while there is none).
inline constexpr std::string_view kPlayerClassName = "com.corvel.bridge.GamePlayer";
inline constexpr std::string_view kCurrentActivityField = "currentActivity";

}  // namespace Java
