// Framed round trips over loopback, small and 64 KiB messages: through a
// TcpConnection (send, echo, decode, result callback) and through a
// CommonChannel (send, sender thread, echo, decode, dispatch in Update, push
// event), beside a bare Asio client that writes the same frame and reads it
// back, all against one C++ echo peer that returns every byte it gets.
#include "framework/FrameworkTypes.h"
#include "framework/module/FrameworkManager.h"
#include "net/channel/NetChannelReceivePushMsgEventArgs.h"
#include "net/common/CommonChannel.h"
#include "net/tcp/TcpConnection.h"

#include "support/net/TestCodec.h"

#include <benchmark/benchmark.h>
#include <boost/asio.hpp>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

namespace asio = boost::asio;
using asio::ip::tcp;
using Bytes = std::vector<std::uint8_t>;
using namespace Framework::Net;

// Echoes every byte on its own thread and io_context.
class EchoPeer {
public:
    // Port 0 lets the system pick a free port, which Port() reads back. The accept is posted
    // before the thread starts because run() returns at once when the context has no pending work.
    EchoPeer() : mAcceptor(mContext, tcp::endpoint(asio::ip::address_v4::loopback(), 0)) {
        Accept();
        mThread = std::thread([this] { mContext.run(); });
    }
    // stop() makes run() return despite the pending accept, so join() can finish. The thread has
    // to be joined before the members it uses are destroyed.
    ~EchoPeer() {
        mContext.stop();
        mThread.join();
    }
    int Port() const { return mAcceptor.local_endpoint().port(); }

private:
    // Each handler holds a shared_ptr to its session, which keeps it alive while an operation is
    // outstanding; after an error none is posted, and dropping the last reference closes the
    // socket. The next read starts only once the write is done, so the buffer is not overwritten
    // while it is being sent.
    struct Session : std::enable_shared_from_this<Session> {
        explicit Session(tcp::socket s) : socket(std::move(s)) { socket.set_option(tcp::no_delay(true)); }
        void Read() {
            socket.async_read_some(asio::buffer(buffer), [self = shared_from_this()](auto error, std::size_t n) {
                if (error) return;
                asio::async_write(self->socket, asio::buffer(self->buffer.data(), n),
                                  [self](auto error, std::size_t) {
                                      if (!error) self->Read();
                                  });
            });
        }
        tcp::socket socket;
        std::array<std::uint8_t, 65536> buffer{};
    };
    void Accept() {
        mAcceptor.async_accept([this](auto error, tcp::socket socket) {
            if (!error) std::make_shared<Session>(std::move(socket))->Read();
            Accept();
        });
    }

    // Declared before the acceptor, which is built on it and has to be destroyed first.
    asio::io_context mContext;
    tcp::acceptor mAcceptor;
    std::thread mThread;
};

EchoPeer& Peer() {
    static EchoPeer peer;
    return peer;
}

class RawSerializer final : public ISerializer {
public:
    std::any Decode(StreamBuffer& buffer) override { return static_cast<std::size_t>(buffer.Count()); }
    bool Encode(Framework::IO::BinaryWriter& writer, const std::any& message) override {
        // The any must hold exactly a const Bytes*; another type, even Bytes*, makes any_cast
        // throw. Passing a pointer avoids copying the body into the any.
        writer.Write(std::span<const std::uint8_t>(*std::any_cast<const Bytes*>(message)));
        return true;
    }
};

void BM_TcpConnectionRoundTrip(benchmark::State& state) {
    const Bytes body(static_cast<std::size_t>(state.range(0)), 0x42);
    std::mutex mutex;
    std::condition_variable changed;
    // 0 while pending, 1 on success, -1 on failure; either result ends the wait below.
    int connected = 0;
    std::int64_t received = 0;
    auto connection = std::make_shared<TcpConnection>(1, [&](IConnection&, const AsyncResult& result) {
        std::lock_guard lock(mutex);
        if (result.MessageType() == SocketMessageType::Connect) connected = result.Success() ? 1 : -1;
        if (result.MessageType() == SocketMessageType::Message) ++received;
        changed.notify_all();
    });
    connection->SetSerializer(std::make_shared<RawSerializer>());
    connection->ConnectAsync(std::make_shared<TcpConnectOption>("127.0.0.1", Peer().Port()), 1, std::stop_source());
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return connected != 0; });
    }
    std::int64_t sent = 0;
    for (auto _ : state) {
        connection->Send(&body);
        ++sent;
        std::unique_lock lock(mutex);
        // The predicate is tested before sleeping, so an echo counted before this wait begins is
        // not missed.
        changed.wait(lock, [&] { return received == sent; });
    }
    // The callback refers to the mutex, condition variable and counters on this stack frame. After
    // closing, the loop below waits until this is the only shared_ptr left, so no other owner of
    // the connection outlives them.
    connection->Close();
    while (connection.use_count() > 1) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(body.size()));
}

void BM_BareAsioRoundTrip(benchmark::State& state) {
    asio::io_context context;
    tcp::socket socket(context);
    socket.connect(tcp::endpoint(asio::ip::address_v4::loopback(), static_cast<unsigned short>(Peer().Port())));
    socket.set_option(tcp::no_delay(true));
    const auto size = static_cast<std::size_t>(state.range(0));
    // The same frames TcpConnection sends for this body.
    Bytes frame;
    std::size_t rest = size;
    // Full chunks carry the prefix FF FF, and a shorter last chunk always follows, even when it is
    // empty. For 65536 bytes that is FF FF with 65535 bytes, then 00 01 with one byte, 65540 in
    // all; for 32 bytes it is 00 20 and the body, 34 in all.
    for (; rest >= 65535; rest -= 65535) {
        frame.insert(frame.end(), {0xFF, 0xFF});
        frame.insert(frame.end(), 65535, 0x42);
    }
    frame.push_back(static_cast<std::uint8_t>(rest >> 8));
    frame.push_back(static_cast<std::uint8_t>(rest));
    frame.insert(frame.end(), rest, 0x42);
    // Sized to the whole frame, so the read returns only when every echoed byte is back.
    Bytes back(frame.size());
    for (auto _ : state) {
        asio::write(socket, asio::buffer(frame));
        asio::read(socket, asio::buffer(back));
        benchmark::DoNotOptimize(back.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size));
    state.SetItemsProcessed(state.iterations());
}

// The counter is not atomic, so OnPush has to run on the thread that spins on Update.
struct PushCounter {
    std::int64_t pushes = 0;
    void OnPush(Framework::Object*, Framework::Event::IEventArgs&) { ++pushes; }
};

// One message in flight: Send, then Update until its echo is published.
void BM_CommonChannelRoundTrip(benchmark::State& state) {
    using namespace Framework;
    RegisterFrameworkTypes();
    auto* events = FrameworkManager::CreateManager<Event::IEventManager>();
    PushCounter counter;
    // Kept in a variable so that Unsubscribe gets the same delegate. It points at counter, which
    // must outlive the subscription.
    const auto handler = MakeDelegate<&PushCounter::OnPush>(&counter);
    events->Subscribe(NetChannelReceivePushMsgEventArgs::EventId(), handler);
    // The channel is handed raw pointers into the codec, so the codec is declared outside the
    // channel's block and outlives it.
    Testing::TestCodec codec;
    {
        CommonChannel channel("bench");
        channel.SetMeta(std::make_shared<SocketManager>(), ChannelType::Tcp);
        channel.AddDecoderAsyncHandler(&codec.async);
        channel.AddEncoderAsyncHandler(&codec.async);
        channel.AddSendPreProcesHandler(&codec);
        // The loop below pumps Update until the connection id is non-zero, which keeps connection
        // set-up out of the timed loop.
        channel.Connect({std::make_shared<TcpConnectOption>("127.0.0.1", Peer().Port())});
        while (channel.ConnectionId() == 0) channel.Update(0, 0);
        // The text is four characters shorter than the argument, 28 for 32; an argument below 4
        // would wrap around to a huge size.
        const Testing::TestMessage message{1, std::string(static_cast<std::size_t>(state.range(0)) - 4, 'm')};
        for (auto _ : state) {
            // Read before Send, so a push counted at any later point ends the loop.
            const std::int64_t before = counter.pushes;
            channel.Send(message);
            while (counter.pushes == before) channel.Update(0, 0);
        }
        state.SetItemsProcessed(state.iterations());
        channel.Destroy();
    }
    events->Unsubscribe(NetChannelReceivePushMsgEventArgs::EventId(), handler);
    FrameworkManager::Shutdown();
}

// Real time is reported because much of each trip passes on other threads, which this thread's CPU
// time would leave out.
BENCHMARK(BM_CommonChannelRoundTrip)->Arg(32)->Arg(64 * 1024)->UseRealTime();
BENCHMARK(BM_TcpConnectionRoundTrip)->Arg(32)->Arg(64 * 1024)->UseRealTime();
BENCHMARK(BM_BareAsioRoundTrip)->Arg(32)->Arg(64 * 1024)->UseRealTime();

}  // namespace

