/*
 * Numbers the three kinds of socket event from 0 to 2.
 */
#pragma once

namespace Framework::Net {

enum class SocketMessageType : int { Connect = 0, Message = 1, Close = 2 };

}  // namespace Framework::Net
