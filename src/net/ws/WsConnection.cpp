/*
 * Carries a channel's packages over one WebSocket client. The client's notifications become
 * Connect, Close and Message results, which Report passes to the handler given at construction.
 * Outgoing data is encoded by the serializer into a reused stream and sent as one message. The
 * serializer may arrive after the first messages: until then they wait in mHeld, and SetSerializer
 * decodes them. The two locks guard only the serializer pointer and the reference to itself that
 * Close takes.
 */
#include "net/ws/WsConnection.h"

#include "framework/log/Log.h"
#include "net/channel/NetWorkProfiler.h"
#include "net/ws/WebSocketConnectOption.h"
#include "net/ws/WebSocketSettings.h"

namespace Framework::Net {

WsConnection::WsConnection(std::int64_t connectionId, ConnectionResultHandler handleMessage)
    : HandleMessage(std::move(handleMessage)), ConnectionId(connectionId) {}

WsConnection::~WsConnection() {
    if (_ws) _ws->ClearHandlers();
}

std::shared_ptr<IConnection> WsConnection::Make(std::int64_t connectionId, ConnectionResultHandler handleMessage) {
    return std::make_shared<WsConnection>(connectionId, std::move(handleMessage));
}

void WsConnection::ConnectAsync(std::shared_ptr<ConnectOptionBase> option, std::int64_t session,
                                std::stop_source cancellationTokenSource) {
    // The cast gives null for a missing option as well as for one of another type, so both raise
    // before a client is made.
    const auto address = std::dynamic_pointer_cast<WebSocketConnectOption>(option);
    if (!address) throw FrameworkException("WebSocketConnectOption is invalid.");
    _ws = MakeWebSocketClient(address->Url());
    // The handlers hold the connection weakly: the sender thread may drop
    // its last reference while a notification runs.
    const std::weak_ptr<WsConnection> weak = weak_from_this();
    _ws->SetHandlers({
        [weak, session] {
            if (auto self = weak.lock()) self->Report(SocketMessageType::Connect, session, std::string("Success"));
        },
        [weak](std::uint16_t code, const std::string& reason) {
            if (auto self = weak.lock()) {
                self->Report(SocketMessageType::Close, 0,
                             "Closed: StatusCode: " + std::string(CloseStatusName(code)) + ", Reason: " + reason);
                // `self` still holds the connection here, so giving up the kept reference cannot
                // destroy it in the middle of the handler.
                self->ReleaseKeepAlive();
            }
        },
        [weak, session](const std::string& message) {
            auto self = weak.lock();
            if (!self) return;
            // The ready state tells two failures apart. Once open, the failure ends the connection
            // and is a Close with session 0; before that it answers the connect attempt, so it is
            // a Connect with the caller's session and the error text in place of "Success".
            if (self->_ws->ReadyState() == Sockets::WebSocketReadyState::Open) {
                self->Report(SocketMessageType::Close, 0, message);
            } else {
                self->Report(SocketMessageType::Connect, session, message);
            }
            self->ReleaseKeepAlive();
        },
        [weak](bool, std::vector<std::uint8_t> data) {
            if (auto self = weak.lock()) self->OnMessage(std::move(data));
        },
    });
    _ws->Connect(cancellationTokenSource.get_token());
}

void WsConnection::OnMessage(std::vector<std::uint8_t> data) {
    const auto serializer = GetSerializer();
    // A message also queues while earlier ones still wait, so it cannot overtake them.
    if (!serializer || !mHeld.empty()) {
        mHeld.push_back(std::move(data));
        return;
    }
    Decode(data, *serializer);
}

void WsConnection::Decode(const std::vector<std::uint8_t>& data, ISerializer& serializer) {
    _readStreamBuffer.Clear();
    _readStreamBuffer.Write(std::span<const std::uint8_t>(data));
    Report(SocketMessageType::Message, 0, serializer.Decode(_readStreamBuffer));
}

void WsConnection::SetSerializer(std::shared_ptr<ISerializer> serializer) {
    {
        std::lock_guard lock(mSerializerLock);
        _serializer = serializer;
    }
    if (!serializer) return;
    // The queue is moved out before decoding, so a handler that runs during the loop cannot change
    // the list being walked. A null serializer has returned above and leaves the messages waiting.
    auto held = std::move(mHeld);
    mHeld.clear();
    for (const auto& data : held) Decode(data, *serializer);
}

std::shared_ptr<ISerializer> WsConnection::GetSerializer() const {
    std::lock_guard lock(mSerializerLock);
    return _serializer;
}

void WsConnection::Send(const std::any& data) {
    const auto serializer = GetSerializer();
    if (!serializer) throw InvalidOperationException("The connection has no serializer.");
    // This stream is reused by each call and has no lock, so two Sends must not overlap.
    _sendStream.Reset();
    IO::BinaryWriter writer(_sendStream);
    bool encoded = false;
    {
        // The inner block ends the measured time before the message is handed to the client.
        NetWorkProfiler::SendEncodeTimeScope scope(false);
        encoded = serializer->Encode(writer, data);
    }
    if (encoded && _ws) _ws->Send(_sendStream.Bytes());
}

bool WsConnection::Connected() const { return _ws && _ws->ReadyState() == Sockets::WebSocketReadyState::Open; }

void WsConnection::Close() {
    if (!_ws) return;
    // Its owner lets go of it now, yet the close it starts is still to be
    // reported: it lives until then.
    if (_ws->ReadyState() == Sockets::WebSocketReadyState::Open) {
        // The connection now owns itself, a cycle that the close or error handler breaks through
        // ReleaseKeepAlive. It is set before the client's Close, so that the notification finds it
        // in place.
        std::lock_guard lock(mKeepAliveLock);
        mKeepAlive = shared_from_this();
    }
    _ws->Close(1000, {});
}

void WsConnection::ReleaseKeepAlive() {
    // Declared before the lock and so destroyed after it: if this is the last reference, the
    // connection and its mutex die only once the mutex is unlocked.
    std::shared_ptr<WsConnection> last;
    std::lock_guard lock(mKeepAliveLock);
    last = std::move(mKeepAlive);
}

void WsConnection::Report(SocketMessageType type, std::int64_t session, std::any result) {
    HandleMessage(*this, AsyncResult(ConnectionId, session, type, std::move(result)));
}

}  // namespace Framework::Net
