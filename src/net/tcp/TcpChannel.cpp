/*
 * Runs a channel of length-prefixed packages over one TCP socket, split between the main thread
 * and an I/O thread. InternalConnect makes a Link, whose completions connect, read, decode and
 * write on the I/O thread. Update, on the main thread, takes the connect outcome or a failure,
 * then encodes queued packages and hands out received ones. The two sides meet in the Link: lock
 * guards outcome, failure and closing, receiveLock guards the received packages, and the sending
 * flag passes the send buffer back and forth. Close shuts the Link, and the next connect makes a
 * new one.
 */
#include "net/tcp/TcpChannel.h"

#include "framework/base/Exceptions.h"
#include "framework/io/BinaryWriter.h"
#include "framework/module/FrameworkManager.h"
#include "framework/reference/ReferencePool.h"
#include "net/channel/NetChannelClosedEventArgs.h"
#include "net/channel/NetChannelConnectedEventArgs.h"
#include "net/channel/NetChannelReceivePushMsgEventArgs.h"
#include "net/tcp/TcpChannelReceiveStep.h"
#include "platform/net/IoContext.h"

#include <boost/asio/error.hpp>
#include <boost/asio/generic/stream_protocol.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>

namespace Framework::Net {

namespace asio = boost::asio;

// What the receive side reads on the I/O thread; the channel writes it.
struct TcpChannel::Handlers {
    // Atomic because the main thread may change a handler while the I/O thread decodes. Decode
    // loads a pointer once and works with that value.
    std::atomic<IDecoderHandler*> decoder{nullptr};
    std::atomic<IDecoderAsyncHandler*> decoderAsync{nullptr};
    std::atomic<IReceivePostProcessingHandler*> postProcessing{nullptr};

    bool CanDecode() const noexcept { return decoder.load() != nullptr || decoderAsync.load() != nullptr; }
};

// One connection: the socket and what its completions share with the main
// thread. Completions hold it, so it outlives the channel's use of it; once
// shut, a completion touches nothing.
struct TcpChannel::Link {
    enum class Outcome { Pending, Connected, Failed };

    Link(INetChannel& channel, std::shared_ptr<Handlers> handlers,
         std::shared_ptr<std::atomic<std::int64_t>> sendsIssued)
        : socket(Sockets::IoContext()),
          owner(&channel),
          handlers(std::move(handlers)),
          sendsIssued(std::move(sendsIssued)) {}

    // I/O thread only, once connecting began.
    asio::generic::stream_protocol::socket socket;
    TcpChannelReceiveStep receive;
    INetChannel* const owner;
    const std::shared_ptr<Handlers> handlers;
    const std::shared_ptr<std::atomic<std::int64_t>> sendsIssued;

    // Held while a completion decodes or reports, so that once Shut
    // returns no completion is inside a handler of the channel's.
    std::mutex lock;
    bool closed = false;
    // Written by OnConnected and read by TakeConnectOutcome, both under lock; connectError goes
    // with Failed.
    Outcome outcome = Outcome::Pending;
    std::string connectError;
    // Set by Fail and taken by Update. While it is set a later failure is dropped, so the first
    // cause is the one reported.
    std::optional<std::string> failure;

    // Changed under lock but read without it, as a quick test before a send.
    std::atomic<bool> connected{false};

    std::mutex receiveLock;
    // Decoded packages in order of arrival. They have a lock of their own, so popping one does not
    // wait for a decode in progress.
    std::deque<IPackage*> receivePackages;

    // Filled by the main thread while `sending` is false, then the I/O
    // thread's until it empties it and clears `sending`.
    IO::MemoryStream sendStream{DefaultSendBufferLength};
    std::atomic<bool> sending{false};

    // Packages decoded but not popped still belong to the link and go back to the pool with it.
    ~Link() {
        for (IPackage* package : receivePackages) ReferencePool::Release(package);
    }

    // Marks the link closed at once and leaves the socket to the I/O thread. Taking the lock waits
    // for a completion that is decoding, so a handler must not be dropped before this returns.
    void Shut(const std::shared_ptr<Link>& self) {
        {
            std::lock_guard guard(lock);
            if (closed) return;
            closed = true;
            connected.store(false);
        }
        // The captured pointer keeps the link alive until the socket is closed. Errors are ignored
        // because shutting down a socket that never connected reports one.
        asio::post(Sockets::IoContext(), [self] {
            boost::system::error_code ignored;
            self->socket.shutdown(asio::socket_base::shutdown_both, ignored);
            self->socket.close(ignored);
        });
    }

    // Clearing connected stops sends at once, but the channel's own state stays Connected until
    // Update takes the failure and closes.
    void Fail(std::string text) {
        std::lock_guard guard(lock);
        if (closed || failure) return;
        failure = std::move(text);
        connected.store(false);
    }

    IPackage* PopReceived() {
        std::lock_guard guard(receiveLock);
        if (receivePackages.empty()) return nullptr;
        IPackage* package = receivePackages.front();
        receivePackages.pop_front();
        return package;
    }

    // Records the outcome for the next Update and, on success, starts the first read.
    // InternalConnect also calls it directly when the socket cannot be opened, so both kinds of
    // failure take the same way out.
    static void OnConnected(const std::shared_ptr<Link>& self, const boost::system::error_code& error) {
        {
            std::lock_guard guard(self->lock);
            if (self->closed) return;
            if (error) {
                self->outcome = Outcome::Failed;
                self->connectError = error.message();
                return;
            }
            self->outcome = Outcome::Connected;
            self->connected.store(true);
        }
        self->receive.Reset();
        StartReceive(self);
    }

    // One read is outstanding at a time: OnReceived starts the next after committing the last, so
    // the buffer does not change while the socket fills it.
    static void StartReceive(const std::shared_ptr<Link>& self) {
        const auto room = self->receive.Room();
        self->socket.async_read_some(asio::buffer(room.data(), room.size()),
                                     [self](const boost::system::error_code& error, std::size_t count) {
                                         OnReceived(self, error, count);
                                     });
    }

    static void OnReceived(const std::shared_ptr<Link>& self, const boost::system::error_code& error,
                           std::size_t count) {
        // Closing the socket in Shut aborts the pending read; that is no failure to report.
        if (error == asio::error::operation_aborted) return;
        // The peer ending the stream counts as a failure too, which makes the next Update close
        // the channel.
        if (error == asio::error::eof || (!error && count == 0)) {
            self->Fail("received no data...");
            return;
        }
        if (error) {
            self->Fail(error.message());
            return;
        }
        try {
            // The guard lives inside the try, so it is gone before the catch calls Fail, which
            // takes the same non-recursive mutex.
            std::lock_guard guard(self->lock);
            if (self->closed) return;
            // With no decoder installed reading stops where a step would
            // need one.
            if (count >= self->receive.Room().size() && !self->handlers->CanDecode()) return;
            self->receive.Commit(count, [&](IO::BinaryReader& reader) { self->Decode(reader); });
        } catch (const std::exception& e) {
            self->Fail(e.what());
            return;
        }
        StartReceive(self);
    }

    // Under `lock`, on the I/O thread.
    void Decode(IO::BinaryReader& reader) {
        IPackage* package = nullptr;
        // With both kinds installed the plain decoder wins and the async one is not asked.
        if (IDecoderHandler* decoder = handlers->decoder.load()) {
            package = decoder->Decode(reader);
        } else if (IDecoderAsyncHandler* decoderAsync = handlers->decoderAsync.load()) {
            package = decoderAsync->DecodeSync(reader);
        } else {
            throw FrameworkException("DecoderHandler is invalid.");
        }
        // A decoder may return no package; the bytes are then consumed without anything being
        // queued.
        if (package == nullptr) return;
        IReceivePostProcessingHandler* post = handlers->postProcessing.load();
        if (post != nullptr && !post->PostProcessing(owner, package)) return;
        // Taken while lock is held. PopReceived takes receiveLock alone, so the two cannot wait on
        // each other.
        std::lock_guard guard(receiveLock);
        receivePackages.push_back(package);
    }

    static void WriteSome(const std::shared_ptr<Link>& self) {
        if (!self->connected.load()) return;
        const auto remaining = self->sendStream.Remaining();
        // Counts writes, not packages: a batch of 100 bytes that the socket takes as 60 and then
        // 40 adds two.
        self->sendsIssued->fetch_add(1);
        self->socket.async_write_some(asio::buffer(remaining.data(), remaining.size()),
                                      [self](const boost::system::error_code& error, std::size_t count) {
                                          OnSent(self, error, count);
                                      });
    }

    static void OnSent(const std::shared_ptr<Link>& self, const boost::system::error_code& error, std::size_t count) {
        // After Shut or Fail, sending stays set, so the main thread does not touch this link's
        // buffer again.
        if (!self->connected.load()) return;
        if (error) {
            self->Fail(error.message());
            return;
        }
        auto& stream = self->sendStream;
        // A write may take part of the data. With 100 bytes queued and a count of 60 the position
        // moves to 60, and the remaining 40 go out in another write.
        stream.SetPosition(stream.Position() + static_cast<std::int64_t>(count));
        if (!stream.Remaining().empty()) {
            WriteSome(self);
            return;
        }
        stream.Reset();
        // Must come after the Reset: from this store on the main thread may fill the stream. The
        // release pairs with the acquire in SendStep, which makes the emptied stream visible
        // there.
        self->sending.store(false, std::memory_order_release);
    }
};

TcpChannel::TcpChannel(std::string name)
    : NetChannelBase(std::move(name)),
      mEventManager(FrameworkManager::GetManager<Event::IEventManager>()),
      mHandlers(std::make_shared<Handlers>()) {}

TcpChannel::~TcpChannel() {
    // Completions may still hold the link, so it is shut here and freed when the last of them lets
    // go.
    if (mSocket) mSocket->Shut(mSocket);
    EmptySendQueue();
}

void TcpChannel::AddDecoderHandler(IDecoderHandler* handler) {
    NetChannelBase::AddDecoderHandler(handler);
    // The base class gets the handler too, but decoding on the I/O thread reads this copy.
    mHandlers->decoder.store(handler);
}

void TcpChannel::AddDecoderAsyncHandler(IDecoderAsyncHandler* handler) {
    NetChannelBase::AddDecoderAsyncHandler(handler);
    mHandlers->decoderAsync.store(handler);
}

void TcpChannel::AddReceivePostProcessingHandler(IReceivePostProcessingHandler* handler) {
    NetChannelBase::AddReceivePostProcessingHandler(handler);
    mHandlers->postProcessing.store(handler);
}

void TcpChannel::Connect(const ConnectOptionList& options) {
    if (mDestroyed) throw InvalidOperationException("Channel is destroyed.");
    std::shared_ptr<TcpConnectOption> option;
    // An empty list or an option of another type leaves this null, and InternalConnect throws.
    if (!options.empty()) option = std::dynamic_pointer_cast<TcpConnectOption>(options.front());
    mReConnected = false;
    InternalConnect(option);
}

void TcpChannel::ReConnect() {
    if (mDestroyed) throw InvalidOperationException("Channel is destroyed.");
    // A live connection is left alone. Otherwise the last option given to InternalConnect is used
    // again, and it throws if there was none.
    if (SocketConnected()) return;
    mReConnected = true;
    InternalConnect(mTcpConnectOption);
}

void TcpChannel::InternalConnect(const std::shared_ptr<TcpConnectOption>& option) {
    if (!option) throw FrameworkException("TcpConnectOption is invalid.");
    // A link that failed but has not been seen by Update still counts as Connected here, so a
    // ReConnect in that gap does nothing.
    if (mSocketState == SocketState::Connecting || mSocketState == SocketState::Connected ||
        mSocketState == SocketState::Closing || mSocket) {
        return;
    }
    // Kept for ReConnect. The address is parsed before mSocket is set, so a parse error leaves the
    // channel unconnected and able to try again.
    mTcpConnectOption = option;
    // Literals only: a host name fails here, at the caller.
    const asio::ip::address address = asio::ip::make_address(option->IP());
    const asio::ip::tcp::endpoint endpoint(address, static_cast<unsigned short>(option->Port()));

    auto link = std::make_shared<Link>(*this, mHandlers, mSendsIssued);
    mSocket = link;
    mSocketState = SocketState::Connecting;
    boost::system::error_code error;
    // Opened on the calling thread, which is allowed because nothing has been posted for this link
    // yet.
    link->socket.open(asio::generic::stream_protocol(endpoint.protocol().family(), option->ProtocolType()), error);
    if (error) {
        Link::OnConnected(link, error);
        return;
    }
    asio::post(Sockets::IoContext(), [link, target = asio::generic::stream_protocol::endpoint(endpoint)] {
        {
            std::lock_guard guard(link->lock);
            // The channel may have been closed between the post and this run; connecting then must
            // not start.
            if (link->closed) return;
        }
        link->socket.async_connect(target, [link](const boost::system::error_code& error) {
            // Shut closed the socket while it was connecting, and the channel no longer waits for
            // an outcome.
            if (error == asio::error::operation_aborted) return;
            Link::OnConnected(link, error);
        });
    });
}

// Copies the outcome under the lock and acts on it after letting go, since the Shut below takes
// the same lock.
void TcpChannel::TakeConnectOutcome(Link& link) {
    Link::Outcome outcome;
    std::string error;
    {
        std::lock_guard guard(link.lock);
        outcome = link.outcome;
        error = link.connectError;
    }
    if (outcome == Link::Outcome::Pending) return;
    if (outcome == Link::Outcome::Failed) {
        mSocket->Shut(mSocket);
        // The caller's own shared pointer keeps the link valid after this reset.
        mSocket.reset();
        mSocketState = SocketState::None;
        if (mEventManager) mEventManager->Publish(this, NetChannelConnectedEventArgs::Build(mName, std::move(error), false));
        return;
    }
    // Packages left from an earlier connection must not go out on this one.
    EmptySendQueue();
    mSocketState = SocketState::Connected;
    if (mEventManager) mEventManager->Publish(this, NetChannelConnectedEventArgs::Build(mName, std::nullopt, mReConnected));
}

bool TcpChannel::SocketConnected() const {
    // The state is the main thread's view and can lag; the flag turns false as soon as the I/O
    // thread meets a failure.
    return mSocket && mSocketState == SocketState::Connected && mSocket->connected.load();
}

void TcpChannel::Update(float, float) {
    // Held for the whole call, because a handler run from here may close the channel and reset
    // mSocket.
    const std::shared_ptr<Link> link = mSocket;
    if (!link) return;
    if (mSocketState == SocketState::Connecting) {
        // The connected event is queued; packages are published at once, so
        // they wait for the next Update to come after it.
        TakeConnectOutcome(*link);
        return;
    }
    if (mSocketState != SocketState::Connected) return;
    std::optional<std::string> failure;
    {
        std::lock_guard guard(link->lock);
        failure = std::exchange(link->failure, std::nullopt);
    }
    if (failure) {
        Close(std::move(failure), true);
        return;
    }
    if (!link->connected.load()) return;
    SendStep(link);
    // A failed encode closes the channel inside SendStep. Close has then already dealt with the
    // received packages.
    if (mSocket != link) return;
    DispatchStep(*link);
}

// Encodes the queued packages into the link's buffer and hands them to the I/O thread as one
// batch. At most one batch is under way.
void TcpChannel::SendStep(const std::shared_ptr<Link>& link) {
    // The I/O thread still owns the buffer; queued packages wait for a later Update.
    if (link->sending.load(std::memory_order_acquire)) return;
    {
        std::lock_guard guard(mSendPackagesLock);
        if (mSendPackages.empty()) return;
    }
    // Without an encoder the packages stay queued until one is installed.
    if (mEncodeHandler == nullptr && mEncodeAsyncHandler == nullptr) return;

    IO::MemoryStream& stream = link->sendStream;
    stream.Reset();
    IO::BinaryWriter writer(stream);
    for (;;) {
        RecordHandle<IPackage> next;
        {
            // Held for the pop alone. An encoder that sends on this channel takes the same mutex,
            // and what it queues joins this batch.
            std::lock_guard guard(mSendPackagesLock);
            if (mSendPackages.empty()) break;
            next = std::move(mSendPackages.front());
            mSendPackages.pop_front();
        }
        if (!next) continue;
        IPackage* package = next.Get();
        try {
            const std::int64_t start = stream.Position();
            const std::uint8_t prefix[2] = {0, 0};
            // Reserves the length prefix, which is filled in once the body's size is known.
            stream.WriteBytes(prefix, 2);
            if (mEncodeHandler != nullptr) {
                mEncodeHandler->Encode(package, writer);
            } else if (mEncodeAsyncHandler != nullptr) {
                mEncodeAsyncHandler->EncodeSync(package, writer);
            } else {
                throw FrameworkException("EncodeHandler is invalid.");
            }
            const std::int64_t end = stream.Length();
            const auto body = static_cast<std::size_t>(end - start - 2);
            // The prefix holds 16 bits; a longer body would desynchronise
            // the stream.
            if (body > kMaxPackageBody) throw FrameworkException("Package body exceeds 65535 bytes.");
            auto bytes = stream.GetBuffer();
            // High byte first. With start 10 and end 312 the body is 312 - 10 - 2 = 300 bytes, so
            // the prefix becomes 0x01 0x2C.
            bytes[static_cast<std::size_t>(start)] = static_cast<std::uint8_t>(body >> 8);
            bytes[static_cast<std::size_t>(start) + 1] = static_cast<std::uint8_t>(body);
            // The next package's prefix goes at the end, wherever the encoder left the position.
            stream.SetPosition(end);
        } catch (const std::exception& e) {
            // The package has left the queue, so Close would not find it and it must be released
            // here. Nothing of this batch has been sent yet; resetting the stream drops the
            // packages encoded before it as well.
            ReleaseUnlessCached(package);
            stream.Reset();
            Close(std::string(e.what()), true);
            return;
        }
        ReleaseUnlessCached(package);
    }
    // Happens when the popped handles were all stale; sending stays false and nothing is posted.
    if (stream.Length() == 0) return;
    stream.SetPosition(0);
    // Set before the post, so that no later Update touches the buffer while the write is pending.
    // The position is back at 0 because the write takes what lies after it.
    link->sending.store(true, std::memory_order_release);
    asio::post(Sockets::IoContext(), [link] { Link::WriteSome(link); });
}

void TcpChannel::DispatchStep(Link& link) {
    // Pops one package at a time, so a handler that closes the channel can let the nested Close
    // drain the rest without one being handled twice.
    while (IPackage* package = link.PopReceived()) {
        // A handler may destroy the channel in mid-loop; what is left is then released without
        // being published.
        if (mDestroyed || mEventManager == nullptr) {
            ReferencePool::Release(package);
            continue;
        }
        if (const auto waiting = mNetHandles.find(package->CSerialId()); waiting != mNetHandles.end()) {
            const RecordHandle<NetHandle> handle = waiting->second;
            // Erased before the result is set, because a callback may send again and change the
            // map.
            mNetHandles.erase(waiting);
            if (handle) handle->SetResult(package->Body(), std::nullopt);
        }
        RemoveCachePackage(package);
        mEventManager->PublishNow(this, NetChannelReceivePushMsgEventArgs::Create(mName, package));
    }
}

// Turns a message into a package and queues it. Null means nothing was queued: no pre-processing
// handler, no package from it, or no connection.
IPackage* TcpChannel::QueueMessage(const std::any& message) {
    if (mSendPreProcesHandler == nullptr) return nullptr;
    IPackage* package = mSendPreProcesHandler->Proces(this, message);
    if (package == nullptr) return nullptr;
    if (!SocketConnected()) {
        // The package already exists when the connection is checked, so it has to go back to the
        // pool here.
        ReferencePool::Release(package);
        return nullptr;
    }
    CachePackage(package);
    std::lock_guard guard(mSendPackagesLock);
    mSendPackages.emplace_back(package);
    return package;
}

void TcpChannel::Send(const std::any& message) { QueueMessage(message); }

INetHandle* TcpChannel::SendWithHandle(const std::any& message) {
    IPackage* package = QueueMessage(message);
    if (package == nullptr) return nullptr;
    // A message whose serial is already waiting shares that handle; an empty or stale entry gets a
    // new one.
    RecordHandle<NetHandle>& handle = mNetHandles[package->CSerialId()];
    if (!handle) handle = RecordHandle<NetHandle>(NetHandle::Create());
    return handle.Get();
}

// Queues a finished package directly, without the pre-processing and caching of QueueMessage.
// Without a connection it leaves the package untouched.
void TcpChannel::Send(IPackage* package) {
    if (package == nullptr || !SocketConnected()) return;
    std::lock_guard guard(mSendPackagesLock);
    mSendPackages.emplace_back(package);
}

void TcpChannel::EmptySendQueue() {
    std::deque<RecordHandle<IPackage>> dropped;
    {
        std::lock_guard guard(mSendPackagesLock);
        // Swapped out under the lock and released after it, so the lock is not held during the
        // releases.
        dropped.swap(mSendPackages);
    }
    for (const auto& package : dropped) {
        if (package) ReleaseUnlessCached(package.Get());
    }
}

// Shuts the link first, so that no more packages can arrive, then drops unsent packages, delivers
// received ones and clears the state. The closed event comes last, when the channel can already
// connect again.
void TcpChannel::Close(std::optional<std::string> error, bool sendEvent) {
    const bool wasConnected = mSocket && mSocketState == SocketState::Connected;
    const std::shared_ptr<Link> link = mSocket;
    if (link) {
        // While handlers run below, this state makes sends and new connects return without effect.
        mSocketState = SocketState::Closing;
        link->Shut(link);
    }
    EmptySendQueue();
    if (link) {
        // Received before the close: still delivered, here on the main thread.
        DispatchStep(*link);
        while (IPackage* package = link->PopReceived()) ReferencePool::Release(package);
    }
    // A handler may have closed the channel meanwhile; it then sent no event.
    if (mSocket == link) {
        mSocketState = SocketState::Closed;
        mSocket.reset();
        mLoginStatus = LoginStatus::None;
        mSocketState = SocketState::None;
    }
    // The state is cleared by now, hence the value saved at the top. Closing during a connect
    // sends no event, nor does a close in which a handler destroyed the channel.
    if (wasConnected && sendEvent && !mDestroyed && mEventManager) {
        mEventManager->Publish(this, NetChannelClosedEventArgs::Create(mName, std::move(error)));
    }
}

void TcpChannel::Destroy() {
    NetChannelBase::Destroy();
    // Set before Close, so that packages still waiting are released instead of published.
    mDestroyed = true;
    Close(std::nullopt, false);
    EmptySendQueue();
    // Taken out of the member first, since a callback below may reach the channel again. Finishing
    // the handles with an error keeps their holders from waiting for an answer that cannot come.
    auto waiting = std::exchange(mNetHandles, {});
    for (auto& [serial, handle] : waiting) {
        if (handle) handle->SetResult(std::any(), std::string("Channel is destroyed."));
    }
    // Cleared after Close, whose Shut waited for a running decode. A link still held by
    // completions shares this object, so the pointers must not linger in it.
    mHandlers->decoder.store(nullptr);
    mHandlers->decoderAsync.store(nullptr);
    mHandlers->postProcessing.store(nullptr);
    mDecoderAsyncHandler = nullptr;
    mEncodeAsyncHandler = nullptr;
    mSocket.reset();
    mEventManager = nullptr;
    mTcpConnectOption.reset();
    mSocketState = SocketState::None;
}

}  // namespace Framework::Net
