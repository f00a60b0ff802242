#pragma once

namespace Framework::Net {

// The transport of a channel; the script modules compare it as an integer.
enum class ChannelType : int { WebSocket = 0, Tcp = 1 };

}  // namespace Framework::Net
