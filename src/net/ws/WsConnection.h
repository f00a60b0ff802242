#pragma once

#include "framework/io/MemoryStream.h"
#include "net/connection/IConnection.h"
#include "platform/net/WebSocketClient.h"

#include <memory>
#include <mutex>
#include <vector>

namespace Framework::Net {

// The WebSocket connection type of the common channel: one encoded package
// per binary message. Its notifications run on the main thread; Send runs
// on the socket manager's sender thread.
class WsConnection final : public IConnection, public std::enable_shared_from_this<WsConnection> {
public:
    WsConnection(std::int64_t connectionId, ConnectionResultHandler handleMessage);
    ~WsConnection() override;

    // The type to register with a socket manager.
    static std::shared_ptr<IConnection> Make(std::int64_t connectionId, ConnectionResultHandler handleMessage);

    void ConnectAsync(std::shared_ptr<ConnectOptionBase> option, std::int64_t session,
                      std::stop_source cancellationTokenSource) override;
    void Send(const std::any& data) override;
    bool Connected() const override;
    void Close() override;
    // Messages that came before are decoded now, in order.
    void SetSerializer(std::shared_ptr<ISerializer> serializer) override;
    std::shared_ptr<ISerializer> GetSerializer() const override;

private:
    void Report(SocketMessageType type, std::int64_t session, std::any result);
    void OnMessage(std::vector<std::uint8_t> data);
    void Decode(const std::vector<std::uint8_t>& data, ISerializer& serializer);
    void ReleaseKeepAlive();

    ConnectionResultHandler HandleMessage;
    std::shared_ptr<Sockets::WebSocketClient> _ws;
    const std::int64_t ConnectionId;
    StreamBuffer _readStreamBuffer{65536, 0};
    mutable std::mutex mSerializerLock;
    std::shared_ptr<ISerializer> _serializer;
    IO::MemoryStream _sendStream{65536};
    std::vector<std::vector<std::uint8_t>> mHeld;
    // Set by Close while open, dropped once the end is reported.
    std::mutex mKeepAliveLock;
    std::shared_ptr<WsConnection> mKeepAlive;
};

}  // namespace Framework::Net
