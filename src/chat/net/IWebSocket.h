#pragma once

#include "framework/base/Completion.h"
#include "framework/base/Delegate.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Lumenbay::Chat::Net {

enum class WebSocketState : std::int32_t { Connecting = 0, Open = 1, Closing = 2, Closed = 3 };

enum class WebSocketCloseCode : std::int32_t {
    NotSet = 0,
    Normal = 1000,
    Away = 1001,
    ProtocolError = 1002,
    UnsupportedData = 1003,
    Undefined = 1004,
    NoStatus = 1005,
    Abnormal = 1006,
    InvalidData = 1007,
    PolicyViolation = 1008,
    TooBig = 1009,
    MandatoryExtension = 1010,
    ServerError = 1011,
    TlsHandshakeFailure = 1015,
};

// The socket the chat transport drives. Received messages are raised only
// from DispatchMessageQueue, in arrival order; a failed opening raises
// OnError and then OnClose(Abnormal). Main thread.
class IWebSocket {
public:
    using OpenEvent = Framework::MulticastDelegate<void()>;
    using MessageEvent = Framework::MulticastDelegate<void(const std::vector<std::uint8_t>& data)>;
    using ErrorEvent = Framework::MulticastDelegate<void(const std::string& errorMsg)>;
    using CloseEvent = Framework::MulticastDelegate<void(WebSocketCloseCode closeCode)>;

    virtual ~IWebSocket() = default;

    // Handlers are added and removed on these lists.
    OpenEvent& OnOpen() noexcept { return mOnOpen; }
    MessageEvent& OnMessage() noexcept { return mOnMessage; }
    ErrorEvent& OnError() noexcept { return mOnError; }
    CloseEvent& OnClose() noexcept { return mOnClose; }

    virtual WebSocketState State() const = 0;
    // Completes once the message is out; fails when it could not be sent.
    virtual Framework::Completion<> Send(std::vector<std::uint8_t> data) = 0;
    // Completes when the connection has ended, or right after a failed
    // opening.
    virtual Framework::Completion<> Connect() = 0;
    // Closes an open connection (completing once it has ended); does
    // nothing otherwise.
    virtual Framework::Completion<> Close() = 0;
    virtual void DispatchMessageQueue() = 0;

protected:
    OpenEvent mOnOpen;
    MessageEvent mOnMessage;
    ErrorEvent mOnError;
    CloseEvent mOnClose;
};

}  // namespace Lumenbay::Chat::Net
