// A burst of received frames through the chat socket's queue and the
// transport's dispatch to a push handler that does nothing, beside the bare
// parse of the same envelopes and payloads.
#include "chat/net/ChatWebSocket.h"
#include "chat/net/websocket/Transport.h"
#include "chat/schema/MessageParser.h"
#include "chat/schema/Protobuf.h"
#include "chat/schema/Schema.h"
#include "platform/engine/Engine.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

namespace Net = Lumenbay::Chat::Net;
namespace Pb = Lumenbay::Chat::Protobuf;

// Unlike a chat with a few regular speakers, every message here has its own sender: frame 5 holds
// message id 5 from user 1005.
std::vector<std::vector<std::uint8_t>> Burst(std::size_t count) {
    std::vector<std::vector<std::uint8_t>> frames;
    for (std::size_t i = 0; i < count; ++i) {
        Pb::NewMessagePush push;
        auto* common = push.mutable_messageinfo()->mutable_commonpart();
        common->set_channelid("C7_serverId_3");
        common->set_channeltype(1);
        common->set_content("a message of ordinary length, with a few words in it " + std::to_string(i));
        common->set_senderuserid(1000 + static_cast<std::int64_t>(i));
        push.mutable_messageinfo()->mutable_serverpart()->set_messageid(static_cast<std::int64_t>(i));
        push.mutable_senderinfo()->set_userid(1000 + static_cast<std::int64_t>(i));
        Pb::NetMsg netMsg;
        netMsg.set_msgid("NewMessagePush");
        netMsg.set_msgdata(push.SerializeAsString());
        const std::string bytes = netMsg.SerializeAsString();
        frames.emplace_back(bytes.begin(), bytes.end());
    }
    return frames;
}

// The baseline parses the envelope and then the payload, with no queue and no handler lookup, so
// the gap to the other benchmark is the cost of socket and transport.
void BM_BareParse(benchmark::State& state) {
    const auto frames = Burst(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        for (const auto& frame : frames) {
            auto netMsg = Lumenbay::Chat::Schema::Parse<Pb::NetMsg>(
                std::string_view(reinterpret_cast<const char*>(frame.data()), frame.size()));
            auto push = Lumenbay::Chat::Schema::Parse<Pb::NewMessagePush>(netMsg.msgdata());
            benchmark::DoNotOptimize(push);
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_SocketQueueAndTransport(benchmark::State& state) {
    Engine::Reset();
    // Built once and kept unchanged; each iteration works on a copy, because queueing moves the
    // frames away.
    const auto frames = Burst(static_cast<std::size_t>(state.range(0)));
    // Filled in by the factory lambda, which holds it by reference. It is declared before the
    // transport so that it outlives it, and the loop uses it without a null check, so the factory
    // must have been called by the time Create returns.
    std::shared_ptr<Net::ChatWebSocket> socket;
    auto transport = Net::Websocket::Transport::Create(
        {}, [](auto push) { benchmark::DoNotOptimize(push); },
        [&socket](const std::string&, const Net::Websocket::Headers& headers) {
            socket = std::make_shared<Net::ChatWebSocket>("ws://127.0.0.1:9/chat", headers);
            return socket;
        });
    for (auto _ : state) {
        state.PauseTiming();
        // The copying falls in the paused part, so only queueing and dispatch are timed.
        auto copies = frames;
        state.ResumeTiming();
        // What the receive thread does, then the frame's dispatch.
        for (auto& frame : copies) socket->QueueMessage(std::move(frame));
        // A single Update follows the whole burst, and the item count below credits it with every
        // frame queued above.
        transport->Update();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Both run with 1000 frames, so their items-per-second figures can be compared directly.
BENCHMARK(BM_BareParse)->Arg(1000);
BENCHMARK(BM_SocketQueueAndTransport)->Arg(1000);

}  // namespace

// The schema is initialised before any benchmark parses a message, which BENCHMARK_MAIN() would
// leave no room for.
int main(int argc, char** argv) {
    Lumenbay::Chat::Schema::Initialize();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
