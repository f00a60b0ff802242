#pragma once

namespace Framework::Net {

// Setting OnLine makes a channel send its cached packages again.
enum class LoginStatus : int { None = -1, Offline = 0, OnLine = 1 };

}  // namespace Framework::Net
