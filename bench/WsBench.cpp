// Echo round trips of small messages through a WebSocketChannel, with its
// worker threads and on the main thread, beside a bare Beast client, all on
// one loopback Beast echo server.
#include "framework/FrameworkTypes.h"
#include "framework/module/FrameworkManager.h"
#include "net/channel/NetChannelReceivePushMsgEventArgs.h"
#include "net/ws/WebSocketChannel.h"
#include "platform/engine/Engine.h"

#include "support/net/TestCodec.h"
#include "support/net/WebSocketTestServer.h"

#include <benchmark/benchmark.h>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

namespace {

using namespace Framework;
using namespace Framework::Net;

::Testing::WebSocketTestServer& Server() {
    // Started on first use and shared by both benchmarks, so they talk to the same server.
    static ::Testing::WebSocketTestServer server;
    return server;
}

struct Pushes {
    // A plain integer, so the count relies on the push events arriving on the thread that polls
    // it.
    std::int64_t count = 0;
    void OnPush(Object*, Event::IEventArgs&) { ++count; }
};

void BM_WebSocketChannelEcho(benchmark::State& state) {
    const bool workers = state.range(0) != 0;
    Engine::Reset();
    RegisterFrameworkTypes();
    auto* events = FrameworkManager::CreateManager<Event::IEventManager>();
    Pushes pushes;
    // The delegate keeps the address of pushes, and the same handler is needed again to
    // unsubscribe before pushes goes out of scope.
    const auto handler = MakeDelegate<&Pushes::OnPush>(&pushes);
    events->Subscribe(NetChannelReceivePushMsgEventArgs::EventId(), handler);
    Framework::Testing::TestCodec codec;
    {
        // The inner scope ends the channel before the handler is removed and the managers shut
        // down; the codec is declared outside it because the channel's handlers point to it.
        WebSocketChannel channel("bench");
        channel.AddDecoderAsyncHandler(&codec.async);
        channel.AddEncoderAsyncHandler(&codec.async);
        channel.AddSendPreProcesHandler(&codec);
        channel.Connect({std::make_shared<WebSocketConnectOption>(Server().Url("/echo"), workers)});
        // Connecting finishes over several turns, so frames and channel updates are pumped here,
        // before the timed loop starts.
        while (channel.State() != WebSocketChannel::WebSocketState::Connected) {
            Engine::RunFrame();
            channel.Update(0, 0);
        }
        const Framework::Testing::TestMessage message{1, std::string(28, 'm')};
        for (auto _ : state) {
            const std::int64_t before = pushes.count;
            channel.Send(message);
            // One message is under way at a time: the next is sent only after the echo has raised
            // the count, so a pass is one full round trip.
            while (pushes.count == before) {
                Engine::RunFrame();
                channel.Update(0, 0);
            }
        }
        state.SetItemsProcessed(state.iterations());
        channel.Destroy();
    }
    events->Unsubscribe(NetChannelReceivePushMsgEventArgs::EventId(), handler);
    FrameworkManager::Shutdown();
}

void BM_BareBeastEcho(benchmark::State& state) {
    namespace beast = boost::beast;
    boost::asio::io_context context;
    boost::asio::ip::tcp::socket socket(context);
    socket.connect({boost::asio::ip::address_v4::loopback(), static_cast<unsigned short>(Server().Port())});
    beast::websocket::stream<boost::asio::ip::tcp::socket> ws(std::move(socket));
    ws.handshake("127.0.0.1", "/echo");
    ws.binary(true);
    // The payload is built once and reused, so a timed pass holds only the write, the read and the
    // buffer's release.
    const std::vector<std::uint8_t> message(32, 'm');
    beast::flat_buffer buffer;
    for (auto _ : state) {
        ws.write(boost::asio::buffer(message));
        ws.read(buffer);
        // A read appends to the buffer, so the echo is consumed to leave it empty for the next
        // one.
        buffer.consume(buffer.size());
    }
    state.SetItemsProcessed(state.iterations());
    ws.close(beast::websocket::close_code::normal);
}

// Argument 1 runs the channel with worker threads, 0 on the main thread. Wall time is used because
// much of a round trip is spent waiting for the server.
BENCHMARK(BM_WebSocketChannelEcho)->Arg(1)->Arg(0)->UseRealTime();
BENCHMARK(BM_BareBeastEcho)->UseRealTime();

}  // namespace
