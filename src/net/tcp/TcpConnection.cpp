/*
 * Carries framed messages over one TCP socket whose asio operations run on the I/O context.
 * Connecting goes from resolve through connect to OnConnected, which starts the read loop of
 * StartRead, OnReceived, the frame reader and DecodeBody. Sending begins on the caller's thread:
 * whoever takes the `_isSending` flag owns the encode stream, tries the socket directly and leaves
 * any remainder to WriteSome and OnWritten, which give the flag back once the frame is out.
 * Results of connecting, reading and writing pass through Report.
 */
#include "net/tcp/TcpConnection.h"

#include "framework/log/Log.h"
#include "platform/net/IoContext.h"
#include "platform/net/SocketError.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/post.hpp>

#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace Framework::Net {

namespace asio = boost::asio;
using asio::ip::tcp;

namespace {

std::atomic<std::int32_t> gMaxMessageSize{TcpFrameReader::kDefaultMaxMessageSize};

}  // namespace

void TcpConnection::SetMaxMessageSize(std::int32_t bytes) noexcept { gMaxMessageSize.store(bytes); }
std::int32_t TcpConnection::MaxMessageSize() noexcept { return gMaxMessageSize.load(); }

TcpConnection::TcpConnection(std::int64_t connectionId, ConnectionResultHandler handleMessage)
    : mConnectionId(connectionId),
      HandleMessage(std::move(handleMessage)),
      _socket(Sockets::IoContext()),
      mResolver(Sockets::IoContext()),
      _rsaea(std::make_unique<UserTokenRead>()),
      _wsaea(std::make_unique<UserTokenWrite>()),
      mReader(MaxMessageSize()) {}

TcpConnection::~TcpConnection() = default;

void TcpConnection::ConnectAsync(std::shared_ptr<ConnectOptionBase> option, std::int64_t session,
                                 std::stop_source cancellationTokenSource) {
    auto endpoint = std::dynamic_pointer_cast<TcpConnectOption>(option);
    if (!endpoint) throw ArgumentException("TcpConnectOption is invalid.");
    mConnectToken.Session = session;
    // Holds a plain `this`, since a shared pointer stored in the connection's own token would keep
    // the connection alive; the posted steps that call it hold `self`.
    mConnectToken.Handler = [this](const std::string&, const boost::system::error_code& error) {
        OnConnected(error, mConnectToken.Session);
    };
    // A token that is already stopped runs the callback inside emplace, so the abandon is posted
    // ahead of the connect step below. The weak pointer keeps the stored callback from owning the
    // connection.
    if (cancellationTokenSource.stop_possible()) {
        // A cancelled attempt gives up its connect and closes its socket; its
        // late result still goes to the callback, where no context waits.
        mCancel.emplace(cancellationTokenSource.get_token(), [weak = weak_from_this()] {
            if (auto self = weak.lock()) {
                asio::post(Sockets::IoContext(), [self] {
                    // Once the connect has finished, a late cancellation must not close the
                    // working socket.
                    if (self->mConnectDone.load()) return;
                    self->mAbandoned.store(true);
                    boost::system::error_code ignored;
                    self->mResolver.cancel();
                    self->_socket.close(ignored);
                });
            }
        });
    }
    asio::post(Sockets::IoContext(), [self = shared_from_this(), host = endpoint->IP(), port = endpoint->Port()] {
        if (self->mAbandoned.load()) {
            self->mConnectToken.Handler({}, asio::error::operation_aborted);
            return;
        }
        // The socket is IPv4: a name resolves to its IPv4 addresses only and
        // an IPv6 literal does not resolve.
        self->mResolver.async_resolve(
            tcp::v4(), host, std::to_string(port),
            [self](const boost::system::error_code& error, const tcp::resolver::results_type& results) {
                // Cancellation may come after the lookup has succeeded. Without this second test
                // async_connect would open the closed socket again and carry on.
                if (error || self->mAbandoned.load()) {
                    self->mConnectToken.Handler({}, error ? error : asio::error::operation_aborted);
                    return;
                }
                asio::async_connect(self->_socket, results,
                                    [self](const boost::system::error_code& error, const tcp::endpoint& remote) {
                                        self->mConnectToken.Handler(remote.address().to_string(), error);
                                    });
            });
    });
}

// Ends the connect attempt with one Connect report. Setting mConnectDone first shuts out the
// cancel step, and an abandon that came earlier turns even a successful connect into
// operation_aborted.
void TcpConnection::OnConnected(const boost::system::error_code& error, std::int64_t session) {
    mConnectDone.store(true);
    if (error || mAbandoned.load()) {
        Report(SocketMessageType::Connect, session,
               Sockets::SocketErrorName(error ? error : asio::error::operation_aborted));
        return;
    }
    boost::system::error_code ignored;
    // Request and answer traffic: a small frame must not wait for an ACK.
    _socket.set_option(tcp::no_delay(true), ignored);
    {
        std::lock_guard lock(mSocketLock);
        mSocketOpen = true;
    }
    // Set before the report so that a callback asking Connected() gets true. Reading starts after
    // the report, so the Connect outcome precedes every message.
    mConnected.store(true, std::memory_order_release);
    Report(SocketMessageType::Connect, session, std::string("Success"));
    StartRead();
}

void TcpConnection::StartRead() {
    const auto space = mReader.ReceiveSpace();
    _rsaea->Mode = mReader.Mode();
    _rsaea->ModeCount = mReader.ModeCount();
    _socket.async_read_some(asio::buffer(space.data(), space.size()),
                            [self = shared_from_this()](const boost::system::error_code& error, std::size_t count) {
                                self->OnReceived(error, count);
                            });
}

// A path that reports Close starts no further read, so the loop ends there. Exceptions from the
// serializer land in the catch blocks, while those of the result callback are already caught in
// Report.
void TcpConnection::OnReceived(const boost::system::error_code& error, std::size_t count) {
    try {
        if (error || count == 0) {
            mConnected.store(false);
            // A 0-byte read is the peer's orderly close.
            ReportClose(error ? Sockets::SocketErrorName(error) : std::string("Shutdown"));
            return;
        }
        const auto status = mReader.Commit(static_cast<std::int32_t>(count), [this](StreamBuffer& body) { DecodeBody(body); });
        if (status == TcpFrameReader::Status::MessageSize) {
            ReportClose("MessageSize");
            return;
        }
        StartRead();
    } catch (const std::exception& e) {
        ReportClose(e.what());
    } catch (...) {
        ReportClose("SocketError");
    }
}

void TcpConnection::DecodeBody(StreamBuffer& body) {
    std::shared_ptr<ISerializer> serializer;
    {
        std::lock_guard lock(mSerializerLock);
        serializer = _serializer;
    }
    // Held bodies go first even when the serializer is there: SetSerializer may have stored it
    // while its posted drain has not run yet. The new body joins the end and the list is decoded
    // in arrival order.
    if (!serializer || !mHeldBodies.empty()) {
        mHeldBodies.push_back(body.GetBytes());
        if (serializer) DrainHeldBodies();
        return;
    }
    Report(SocketMessageType::Message, 0, serializer->Decode(body));
}

void TcpConnection::DrainHeldBodies() {
    const auto serializer = GetSerializer();
    if (!serializer) return;
    auto held = std::move(mHeldBodies);
    mHeldBodies.clear();
    for (auto& bytes : held) {
        StreamBuffer body(bytes, 0, static_cast<std::int32_t>(bytes.size()));
        Report(SocketMessageType::Message, 0, serializer->Decode(body));
    }
}

void TcpConnection::SetSerializer(std::shared_ptr<ISerializer> serializer) {
    {
        std::lock_guard lock(mSerializerLock);
        _serializer = std::move(serializer);
    }
    // Posted because mHeldBodies has no lock and is touched on the I/O thread only.
    asio::post(Sockets::IoContext(), [self = shared_from_this()] {
        try {
            self->DrainHeldBodies();
        } catch (const std::exception& e) {
            self->ReportClose(e.what());
        }
    });
}

std::shared_ptr<ISerializer> TcpConnection::GetSerializer() const {
    std::lock_guard lock(mSerializerLock);
    return _serializer;
}

void TcpConnection::Send(const std::any& data) {
    {
        std::lock_guard lock(mSendQueueLock);
        _sendQueue.push_back(data);
    }
    TryStartSend();
}

// Sends queued messages one after another while this thread can take the flag. A failed exchange
// means another holder is responsible for the queue. Acquire and release on the flag also pass the
// encode stream's contents from one holder to the next.
void TcpConnection::TryStartSend() {
    for (;;) {
        std::int64_t idle = 0;
        if (!_isSending.compare_exchange_strong(idle, 1, std::memory_order_acq_rel)) return;
        std::optional<std::any> next;
        {
            std::lock_guard lock(mSendQueueLock);
            if (!_sendQueue.empty()) {
                next = std::move(_sendQueue.front());
                _sendQueue.pop_front();
            }
        }
        if (!next) {
            // Example: this thread finds the queue empty, another pushes a message and fails its
            // exchange because the flag is still 1, then the flag drops to 0. Looking again after
            // the drop catches that message.
            _isSending.store(0, std::memory_order_release);
            // A message queued since the look above would be left behind.
            std::lock_guard lock(mSendQueueLock);
            if (_sendQueue.empty()) return;
            continue;
        }
        bool encoded = false;
        try {
            encoded = EncodeFrame(*next);
        } catch (...) {
            // The failed message is already off the queue; giving the flag back lets later sends
            // go on.
            _isSending.store(0, std::memory_order_release);
            throw;
        }
        if (!encoded || TrySendDirect()) {
            if (encoded) ++mFramesSent;
            _isSending.store(0, std::memory_order_release);
            continue;
        }
        // The flag stays at 1 while the I/O thread finishes the frame, so no other sender can
        // overwrite the stream.
        asio::post(Sockets::IoContext(), [self = shared_from_this()] { self->WriteSome(); });
        return;
    }
}

bool TcpConnection::EncodeFrame(const std::any& message) {
    const auto serializer = GetSerializer();
    if (!serializer) throw InvalidOperationException("The connection has no serializer.");
    auto& stream = _wsaea->SendStream;
    stream.Reset();
    // Two placeholder bytes keep room for the header, so a body that fits one frame need not be
    // moved.
    const std::uint8_t header[2] = {0, 0};
    stream.WriteBytes(header, 2);
    IO::BinaryWriter writer(stream);
    if (!serializer->Encode(writer, message)) return false;
    _wsaea->OriginLength = LayOutFrames(stream);
    stream.SetPosition(0);
    return true;
}

std::int32_t TcpConnection::LayOutFrames(IO::MemoryStream& stream) {
    const auto body = static_cast<std::size_t>(stream.Length() - 2);
    // 0xFFFF is the chunk mark, so 65,534 is the largest body that fits a single frame. A 300-byte
    // body gets the header 0x01 0x2C and returns 302.
    if (body < kMaxFrameBody) {
        auto bytes = stream.GetBuffer();
        bytes[0] = static_cast<std::uint8_t>(body >> 8);
        bytes[1] = static_cast<std::uint8_t>(body);
        return static_cast<std::int32_t>(stream.Length());
    }
    // Full chunks marked 0xFFFF, then a final frame with the rest (empty
    // when the body is an exact multiple). Moved from the last chunk to the
    // first, each chunk's new place lies past its old one.
    constexpr std::size_t chunk = kMaxFrameBody;
    // For a body of 150,000 bytes, full is 2, rest is 18,930 and total is 150,006 with three
    // headers. A body of 65,535 gives full 1, rest 0 and 65,539 bytes, closing with a frame of
    // just 0x00 0x00.
    const std::size_t full = body / chunk;
    const std::size_t rest = body % chunk;
    const std::size_t total = body + 2 * (full + 1);
    stream.SetLength(static_cast<std::int64_t>(total));
    auto bytes = stream.GetBuffer();
    for (std::size_t i = full + 1; i-- > 0;) {
        const std::size_t length = i == full ? rest : chunk;
        const std::size_t frame = i * (chunk + 2);
        // With 150,000 bytes the last part moves from offset 131,072 to 131,076, the middle one
        // from 65,537 to 65,539, and the first stays at 2. Old and new places overlap, which
        // memmove allows and memcpy does not.
        std::memmove(bytes.data() + frame + 2, bytes.data() + 2 + i * chunk, length);
        bytes[frame] = static_cast<std::uint8_t>(length >> 8 | (i == full ? 0 : 0xFF));
        bytes[frame + 1] = static_cast<std::uint8_t>(i == full ? length : 0xFF);
    }
    return static_cast<std::int32_t>(total);
}

bool TcpConnection::TrySendDirect() {
    // The kernel takes concurrent sends and receives on one descriptor; a
    // frame that does not go at once is finished on the I/O thread.
    std::lock_guard lock(mSocketLock);
    if (!mSocketOpen) return false;
    auto& stream = _wsaea->SendStream;
    const auto remaining = stream.Remaining();
    // MSG_DONTWAIT keeps the calling thread from blocking, and MSG_NOSIGNAL turns a broken
    // connection into an error instead of SIGPIPE. An error is not reported here: the frame goes
    // on to WriteSome, and OnWritten reports what that write returns.
    const ssize_t sent = ::send(_socket.native_handle(), remaining.data(), remaining.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (sent <= 0) return false;
    ++mWritesIssued;
    stream.SetPosition(stream.Position() + sent);
    return stream.Remaining().empty();
}

void TcpConnection::WriteSome() {
    const auto remaining = _wsaea->SendStream.Remaining();
    ++mWritesIssued;
    _socket.async_write_some(asio::buffer(remaining.data(), remaining.size()),
                             [self = shared_from_this()](const boost::system::error_code& error, std::size_t count) {
                                 self->OnWritten(error, count);
                             });
}

void TcpConnection::OnWritten(const boost::system::error_code& error, std::size_t count) {
    try {
        if (error) {
            // Sending stops: the flag stays taken, so nothing queued goes out.
            mConnected.store(false);
            ReportClose(Sockets::SocketErrorName(error));
            return;
        }
        auto& stream = _wsaea->SendStream;
        // After 600 of 1,000 bytes the position is 600, and the other 400 go out in another write
        // with the flag still held.
        stream.SetPosition(stream.Position() + static_cast<std::int64_t>(count));
        if (!stream.Remaining().empty()) {
            WriteSome();
            return;
        }
        ++mFramesSent;
        _isSending.store(0, std::memory_order_release);
        // Sends what was queued while the flag was taken. An encoding failure here has no caller
        // to reach and becomes a Close report.
        TryStartSend();
    } catch (const std::exception& e) {
        ReportClose(e.what());
    } catch (...) {
        ReportClose("SocketError");
    }
}

// Posted, so the socket is closed on the I/O context like its other operations. Closing makes a
// pending read complete with an error, which OnReceived reports as Close; a pending connect
// reports through OnConnected instead.
void TcpConnection::Close() {
    asio::post(Sockets::IoContext(), [self = shared_from_this()] {
        self->mConnected.store(false);
        self->mAbandoned.store(true);
        boost::system::error_code ignored;
        self->mResolver.cancel();
        std::lock_guard lock(self->mSocketLock);
        self->mSocketOpen = false;
        self->_socket.close(ignored);
    });
}

// Exceptions of the callback stop here, so they neither leave an I/O handler nor pass for a failed
// read or write.
void TcpConnection::Report(SocketMessageType type, std::int64_t session, std::any result) {
    try {
        HandleMessage(*this, AsyncResult(mConnectionId, session, type, std::move(result)));
    } catch (const std::exception& e) {
        Log::Exception(e);
    } catch (...) {
    }
}

}  // namespace Framework::Net
