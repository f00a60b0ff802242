#pragma once

#include "chat/net/IWebSocket.h"

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

namespace Sockets {
class WebSocketClient;
}

namespace Lumenbay::Chat::Net {

// The chat client's socket over the platform WebSocket client. The I/O
// thread only queues; open, message, error and close notifications and the
// ends of Connect, Send and Close wait in one FIFO that
// DispatchMessageQueue empties on the caller's thread. Plain ws is allowed
// to loopback addresses only; wss verifies the peer.
class ChatWebSocket final : public IWebSocket {
public:
    struct Options {
        // PEM file of the trusted authorities for wss; empty trusts the
        // system store.
        std::string caFile;
        std::size_t maxMessageSize = 4 * 1024 * 1024;
        // A server that accepts and never answers the opening: past this the
        // opening fails (an error, then an abnormal close).
        std::chrono::milliseconds openingTimeout = std::chrono::seconds(10);
        // Silence on an open connection, keep-alive pings unanswered, past
        // this ends it as an abnormal close (a half-open link).
        std::chrono::milliseconds idleTimeout = std::chrono::seconds(30);
    };

    ChatWebSocket(std::string url, std::vector<std::pair<std::string, std::string>> headers, Options options);
    ChatWebSocket(std::string url, std::vector<std::pair<std::string, std::string>> headers)
        : ChatWebSocket(std::move(url), std::move(headers), Options{}) {}
    // Closes the connection; nothing queued is raised any more.
    ~ChatWebSocket() override;

    WebSocketState State() const override;
    Framework::Completion<> Send(std::vector<std::uint8_t> data) override;
    Framework::Completion<> Connect() override;
    Framework::Completion<> Close() override;
    void DispatchMessageQueue() override;

    // Notifications waiting in the queue (tests, benchmarks).
    std::size_t QueuedCount() const;
    // Queues a received message as the I/O thread does (benchmarks).
    void QueueMessage(std::vector<std::uint8_t> data);

    // Whether a ws address names this machine.
    static bool IsLoopbackUrl(const std::string& url);

private:
    struct Shared;
    void Ended(std::optional<std::string> error, WebSocketCloseCode code);

    std::shared_ptr<Shared> mShared;
    std::shared_ptr<Sockets::WebSocketClient> mClient;
    std::string mRefusal;
    std::stop_source mStop;
    Framework::Completion<> mConnected;
    bool mConnectStarted = false;
    bool mEnded = false;
    WebSocketState mState = WebSocketState::Connecting;
    std::vector<Framework::Completion<>> mClosing;
};

}  // namespace Lumenbay::Chat::Net
