#pragma once

#include "platform/net/WebSocketClient.h"

namespace Framework::Net {

// What every WebSocket client of the channels is made with: the trusted
// authorities for wss (empty: the system store), the message cap and the
// limits. Set before connecting.
Sockets::WebSocketSettings& WebSocketClientSettings();

// The channels' settings as the process starts. The channels end a slow
// opening with their own connect time-out (game time), so their clients
// have no opening limit that could cut in before it.
Sockets::WebSocketSettings DefaultWebSocketClientSettings();

// A client for `url` whose notifications run on the main thread at the
// start of the next frame.
std::shared_ptr<Sockets::WebSocketClient> MakeWebSocketClient(const std::string& url);

// The name of a close code ("Normal", "Away", ...; "Unknown" for others).
const char* CloseStatusName(std::uint16_t code);

}  // namespace Framework::Net
