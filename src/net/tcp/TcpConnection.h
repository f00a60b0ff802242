#pragma once

#include "net/connection/IConnection.h"
#include "net/tcp/TcpConnectOption.h"
#include "net/tcp/TcpFrameReader.h"
#include "net/tcp/UserTokens.h"

#include <boost/asio/ip/tcp.hpp>

#include <any>
#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <vector>

namespace Framework::Net {

// The TCP transport of the common channel: one IPv4 socket on the I/O
// thread, messages framed with a 2-byte big-endian length. A body of
// 65,535 bytes or more goes out as 0xFFFF-marked chunks of 65,535 bytes and
// a final frame with the rest. Every outcome goes to the result callback
// from the I/O thread; completions hold the connection, so it stays valid
// until the last one has run. Make it with std::make_shared.
class TcpConnection final : public IConnection, public std::enable_shared_from_this<TcpConnection> {
public:
    static constexpr std::int32_t kMaxFrameBody = 65535;

    TcpConnection(std::int64_t connectionId, ConnectionResultHandler handleMessage);
    ~TcpConnection() override;

    // The largest message a connection reassembles; past it the connection
    // reports Close with "MessageSize". For connections made afterwards.
    static void SetMaxMessageSize(std::int32_t bytes) noexcept;
    static std::int32_t MaxMessageSize() noexcept;

    void ConnectAsync(std::shared_ptr<ConnectOptionBase> option, std::int64_t session,
                      std::stop_source cancellationTokenSource) override;
    // Queues the message; the first sender encodes it and starts the send.
    // An encoding failure here reaches the caller.
    void Send(const std::any& data) override;
    bool Connected() const override { return mConnected.load(std::memory_order_acquire); }
    void Close() override;
    void SetSerializer(std::shared_ptr<ISerializer> serializer) override;
    std::shared_ptr<ISerializer> GetSerializer() const override;

    std::int64_t ConnectionId() const noexcept { return mConnectionId; }
    // Frames handed out whole, and the writes they took (more writes than
    // frames when the socket took parts of one).
    std::int64_t FramesSent() const noexcept { return mFramesSent.load(); }
    std::int64_t WritesIssued() const noexcept { return mWritesIssued.load(); }

    // Lays one encoded body (from byte 2 of `stream`, 2 bytes left free in
    // front) out as frames; returns the frame bytes' length.
    static std::int32_t LayOutFrames(IO::MemoryStream& stream);

private:
    void Report(SocketMessageType type, std::int64_t session, std::any result);
    void ReportClose(std::string text) { Report(SocketMessageType::Close, 0, std::move(text)); }

    void OnConnected(const boost::system::error_code& error, std::int64_t session);
    void StartRead();
    void OnReceived(const boost::system::error_code& error, std::size_t count);
    void DecodeBody(StreamBuffer& body);
    void DrainHeldBodies();

    void TryStartSend();
    // False when the message gave nothing to send.
    bool EncodeFrame(const std::any& message);
    // Writes what the socket takes at once, from the calling thread; true
    // when the whole frame went.
    bool TrySendDirect();
    void WriteSome();
    void OnWritten(const boost::system::error_code& error, std::size_t count);

    const std::int64_t mConnectionId;
    ConnectionResultHandler HandleMessage;
    boost::asio::ip::tcp::socket _socket;
    boost::asio::ip::tcp::resolver mResolver;
    std::optional<std::stop_callback<std::function<void()>>> mCancel;
    std::atomic<bool> mConnectDone{false};
    // Cancelled or closed: a connect not yet started is not started.
    std::atomic<bool> mAbandoned{false};
    std::atomic<bool> mConnected{false};

    UserTokenConnect mConnectToken;
    std::unique_ptr<UserTokenRead> _rsaea;
    std::unique_ptr<UserTokenWrite> _wsaea;
    TcpFrameReader mReader;

    std::mutex mSendQueueLock;
    std::deque<std::any> _sendQueue;
    std::atomic<std::int64_t> _isSending{0};
    // Guards the descriptor against closing while a sender writes to it.
    std::mutex mSocketLock;
    bool mSocketOpen = false;

    mutable std::mutex mSerializerLock;
    std::shared_ptr<ISerializer> _serializer;
    // Bodies that arrived before the serializer was set, decoded in order
    // once it is.
    std::vector<std::vector<std::uint8_t>> mHeldBodies;

    std::atomic<std::int64_t> mFramesSent{0};
    std::atomic<std::int64_t> mWritesIssued{0};
};

}  // namespace Framework::Net
