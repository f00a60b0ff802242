#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

namespace Sockets {

enum class WebSocketReadyState : int { Connecting = 0, Open = 1, Closing = 2, Closed = 3 };

struct WebSocketSettings {
    // PEM file of the trusted certificate authorities for wss; empty trusts
    // the system store. The chain and the host name are always verified.
    std::string caFile;
    // Incoming messages past this size close the connection with 1009.
    std::size_t maxMessageSize = 16 * 1024 * 1024;
    // Extra request headers of the opening handshake, sent in this order with
    // the names as given.
    std::vector<std::pair<std::string, std::string>> requestHeaders;
    // Every peer may stall, so each wait is bounded; zero lifts a limit.
    // Resolving, TCP, TLS and the upgrade together; past it the connect
    // fails with one error.
    std::chrono::milliseconds openingTimeout = std::chrono::seconds(30);
    // From our close frame (or the one sent for a bad frame) to the peer's
    // answer and the end of its TCP; past it the end is reported with the
    // code that was sent.
    std::chrono::milliseconds closingTimeout = std::chrono::seconds(5);
    // Silence on an open connection past this ends it with 1006. With
    // keepAlivePings a ping goes out after half of it, so a live peer's
    // pong keeps the connection open.
    std::chrono::milliseconds idleTimeout = std::chrono::seconds(60);
    bool keepAlivePings = true;
};

// Runs a notification where the caller wants it (the main thread, say).
using WebSocketDispatcher = std::function<void(std::function<void()> notification)>;

// The WebSocket client of the network channels: one ws or wss connection
// on the I/O thread. Notifications go through the dispatcher; each holds
// the client weakly, so one that runs after the client is gone does
// nothing. An open connection that ends without a close frame is closed
// with 1006 and the transport's error; a connect or handshake that fails
// gives one error. Make it with Create.
class WebSocketClient {
public:
    struct Handlers {
        std::function<void()> onOpen;
        std::function<void(std::uint16_t code, const std::string& reason)> onClose;
        std::function<void(const std::string& message)> onError;
        std::function<void(bool binary, std::vector<std::uint8_t> data)> onMessage;
    };

    static std::shared_ptr<WebSocketClient> Create(std::string url, WebSocketDispatcher dispatcher,
                                                   WebSocketSettings settings = {});
    virtual ~WebSocketClient();

    // Clients alive in the process, closing ones included.
    static int LiveCount() noexcept;

    // Main thread; notifications read them when they run.
    virtual void SetHandlers(Handlers handlers) = 0;
    virtual void ClearHandlers() = 0;
    // "arraybuffer" or "blob"; only recorded, messages are bytes either way.
    virtual void SetBinaryType(std::string binaryType) = 0;
    virtual const std::string& BinaryType() const = 0;

    // Starts connecting; stopping the token before the connection opens
    // abandons it.
    virtual void Connect(std::stop_token token) = 0;
    // Starts the closing handshake of an open connection, or abandons one
    // still connecting.
    virtual void Close(std::uint16_t code = 1000, std::string reason = {}) = 0;
    // Copies the bytes and sends them as one binary message; any thread.
    // `written`, when given, runs on the I/O thread once the message is out
    // (empty text) or could not be written (the reason).
    virtual void Send(std::span<const std::uint8_t> data, std::function<void(const std::string& error)> written) = 0;
    void Send(std::span<const std::uint8_t> data) { Send(data, nullptr); }
    virtual WebSocketReadyState ReadyState() const = 0;
    virtual const std::string& Url() const = 0;

protected:
    WebSocketClient();
};

}  // namespace Sockets
