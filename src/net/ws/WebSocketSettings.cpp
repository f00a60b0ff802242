/*
 * Builds WebSocket clients from one process-wide settings object, delivers their notifications on
 * the main thread, and turns close codes into readable names.
 */
#include "net/ws/WebSocketSettings.h"

#include "platform/engine/Engine.h"

namespace Framework::Net {

Sockets::WebSocketSettings DefaultWebSocketClientSettings() {
    Sockets::WebSocketSettings settings;
    settings.openingTimeout = std::chrono::milliseconds(0);
    return settings;
}

// Built on the first call and shared from then on. The reference is mutable, so a change made
// through it is what later MakeWebSocketClient calls pass on.
Sockets::WebSocketSettings& WebSocketClientSettings() {
    static Sockets::WebSocketSettings settings = DefaultWebSocketClientSettings();
    return settings;
}

std::shared_ptr<Sockets::WebSocketClient> MakeWebSocketClient(const std::string& url) {
    return Sockets::WebSocketClient::Create(
        url, [](std::function<void()> notification) { Engine::PostToMainThread(std::move(notification)); },
        WebSocketClientSettings());
}

// Returns string literals, so the pointer stays valid and is never null. Codes without a case,
// such as 1012 or 4000, give "Unknown".
const char* CloseStatusName(std::uint16_t code) {
    switch (code) {
    case 1000: return "Normal";
    case 1001: return "Away";
    case 1002: return "ProtocolError";
    case 1003: return "UnsupportedData";
    case 1004: return "Undefined";
    case 1005: return "NoStatus";
    case 1006: return "Abnormal";
    case 1007: return "InvalidData";
    case 1008: return "PolicyViolation";
    case 1009: return "TooBig";
    case 1010: return "MandatoryExtension";
    case 1011: return "ServerError";
    case 1015: return "TlsHandshakeFailure";
    default: return "Unknown";
    }
}

}  // namespace Framework::Net
