// A burst of NewMessagePush frames through the chat socket's queue, the
// transport, the stores and the controller's local data and counters,
// beside the bare decoding of the same frames. Also the memory the stores
// and the controller hold per message, beside decoded pushes held as they
// are (allocated minus freed bytes, from a counting allocator).
#include "chat/net/ChatWebSocket.h"
#include "chat/schema/MessageParser.h"
#include "chat/schema/Protobuf.h"
#include "chat/schema/Schema.h"
#include "platform/engine/Engine.h"
#include "platform/engine/services/Console.h"
#include "support/chat/TestChatController.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <memory>
#include <string>
#include <vector>

namespace {

namespace Chat = Lumenbay::Chat;
namespace Pb = Lumenbay::Chat::Protobuf;

// Reads glibc's count of bytes in allocated blocks. A single reading covers the whole process, so
// callers take one before and one after the work and use only the difference.
std::int64_t HeapInUse() { return static_cast<std::int64_t>(mallinfo2().uordblks); }

// Builds `count` ready-to-feed frames whose message ids run from firstId upwards without a gap:
// Burst(10000, 10001) carries ids 10001 to 20000. Callers that feed one client several times move
// firstId on by `count`, so no id comes twice.
std::vector<std::vector<std::uint8_t>> Burst(std::size_t count, std::int64_t firstId) {
    std::vector<std::vector<std::uint8_t>> frames;
    for (std::size_t i = 0; i < count; ++i) {
        Pb::NewMessagePush push;
        auto* info = push.mutable_messageinfo();
        auto* common = info->mutable_commonpart();
        common->set_channelid("C7_serverId_w1");
        common->set_channeltype(1);
        common->set_type(Pb::Text);
        common->set_content("a message of ordinary length, with a few words in it " + std::to_string(i));
        // Fifty senders take turns, so message 73 comes from user 1023, and the sender record
        // below names the same user "player23".
        common->set_senderuserid(1000 + static_cast<std::int64_t>(i % 50));
        info->mutable_serverpart()->set_messageid(firstId + static_cast<std::int64_t>(i));
        // The server time rises by one with the id, so ordering by time and ordering by id give
        // the same sequence.
        info->mutable_serverpart()->set_servertime(1700000000000 + static_cast<std::int64_t>(i));
        push.mutable_senderinfo()->set_userid(common->senderuserid());
        push.mutable_senderinfo()->mutable_userinfo()->set_userid(common->senderuserid());
        push.mutable_senderinfo()->mutable_userinfo()->set_username("player" + std::to_string(i % 50));
        Pb::NetMsg netMsg;
        // Two layers: the push is serialised first and carried as bytes inside an envelope that
        // names its type. A reader has to parse the envelope before it can parse the push.
        netMsg.set_msgid("NewMessagePush");
        netMsg.set_msgdata(push.SerializeAsString());
        const std::string bytes = netMsg.SerializeAsString();
        frames.emplace_back(bytes.begin(), bytes.end());
    }
    return frames;
}

// The chat socket's own queue under an always-open connection: the frames
// go through ChatWebSocket's FIFO as the receive thread leaves them.
class QueueOnlySocket final : public Chat::Net::IWebSocket {
public:
    // The inner socket is only ever given frames and told to dispatch them; this class never
    // connects it. The subscription passes each frame it raises on to this object's own
    // subscribers. The lambda holds `this`, so the object must stay at one address, which Client
    // ensures by creating it with make_shared.
    QueueOnlySocket() : mInner("ws://127.0.0.1:9/chat", {}) {
        mForward = mInner.OnMessage().Subscribe([this](const std::vector<std::uint8_t>& data) { mOnMessage.Invoke(data); });
    }
    Chat::Net::WebSocketState State() const override { return Chat::Net::WebSocketState::Open; }
    // Outgoing bytes are dropped and the send is reported as already done, so a caller waiting on
    // the result is not held up by a network.
    Framework::Completion<> Send(std::vector<std::uint8_t>) override {
        Framework::Completion<> done;
        done.SetResult();
        return done;
    }
    // Raises the open event before returning, so subscribers must be in place before Connect is
    // called. The returned completion is one that nothing in this class completes, and Close hands
    // out the same one.
    Framework::Completion<> Connect() override {
        mOnOpen.Invoke();
        return mEnded;
    }
    Framework::Completion<> Close() override { return mEnded; }
    void DispatchMessageQueue() override { mInner.DispatchMessageQueue(); }
    void Queue(std::vector<std::uint8_t> frame) { mInner.QueueMessage(std::move(frame)); }

private:
    Chat::Net::ChatWebSocket mInner;
    // Declared after mInner and so destroyed before it: the subscription ends while the socket it
    // listens to still exists.
    Framework::Subscription mForward;
    Framework::Completion<> mEnded;
};

// A connected controller together with the socket its factory made. The factory lambda captures
// `this` and writes `socket`, so a Client must not be moved once built; the benchmarks keep it as
// a local or behind a unique_ptr.
struct Client {
    std::shared_ptr<QueueOnlySocket> socket;
    std::unique_ptr<Chat::Testing::TestChatController> controller;

    explicit Client(std::int32_t history) {
        controller = std::make_unique<Chat::Testing::TestChatController>(
            [this](const std::string&, const Chat::Net::Websocket::Headers&) {
                socket = std::make_shared<QueueOnlySocket>();
                return socket;
            });
        // The map gives channel type 1, the type Burst puts on every message, a history cap of
        // `history`. The settings are assigned before Init and Connect run.
        controller->settings = Chat::Setting::SettingInfo(7, 3, "ws://127.0.0.1:9/chat",
                                                          Chat::Setting::SettingInfo::CountMap{{1, history}},
                                                          std::nullopt, false, "bench-secret", "2.1.0");
        controller->Init();
        Pb::UserInfo self;
        // User 42 lies outside the senders 1000 to 1049 that Burst uses, so no pushed message
        // comes from the client's own user.
        self.set_userid(42);
        controller->Connect(self);
        // One engine frame and one Update run here, so connection work is finished outside Feed.
        // Feed uses `socket` without a null check, so the factory must have run by the time this
        // constructor returns.
        Engine::RunFrame();
        controller->Update();
    }
    // Queues the whole burst and then runs a single Update, so the measured time covers both. The
    // frames are taken by value and moved on into the queue, which spares a copy when the caller
    // passes them with std::move.
    void Feed(std::vector<std::vector<std::uint8_t>> frames) {
        for (auto& frame : frames) socket->Queue(std::move(frame));
        controller->Update();
    }
};

void BM_BareDecode(benchmark::State& state) {
    const auto frames = Burst(static_cast<std::size_t>(state.range(0)), 1);
    for (auto _ : state) {
        for (const auto& frame : frames) {
            // The view points straight at the frame's bytes, so no string copy of the frame is
            // added to the decoding time.
            auto netMsg = Chat::Schema::Parse<Pb::NetMsg>(
                std::string_view(reinterpret_cast<const char*>(frame.data()), frame.size()));
            auto push = Chat::Schema::Parse<Pb::NewMessagePush>(netMsg.msgdata());
            benchmark::DoNotOptimize(push);
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_QueueTransportStoresCounters(benchmark::State& state) {
    Engine::Reset();
    const auto count = static_cast<std::size_t>(state.range(0));
    // One client serves all iterations with a cap of 50, so after the first burst the later ones
    // meet a store that has already been filled.
    Client client(50);
    std::int64_t next = 1;
    for (auto _ : state) {
        state.PauseTiming();
        auto frames = Burst(count, next);
        next += static_cast<std::int64_t>(count);
        state.ResumeTiming();
        client.Feed(std::move(frames));
    }
    // The count is expected to equal the cap of 50, not the 10000 pushes of each burst. The check
    // runs after the timed loop, and a mismatch marks the run as failed so that no speed is
    // reported for work that was not done.
    if (client.controller->GetChannelRedCount(Chat::Models::ChannelType::AllianceAnnounce, "C7_serverId_w1") != 50)
        state.SkipWithError("the pushes were not counted");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The growth with the history cap raised to the number of pushes: every
// push is kept, so the cost per push must not rise with what is held.
void BM_PushGrowthCapRaised(benchmark::State& state) {
    Engine::Reset();
    const auto count = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto frames = Burst(count, 1);
        // A new client for each iteration, because a reused one would already hold `count`
        // messages at its cap. That is also why the ids can start from 1 each time.
        auto client = std::make_unique<Client>(static_cast<std::int32_t>(count));
        state.ResumeTiming();
        client->Feed(std::move(frames));
        // The check and the destruction of the client, which frees everything it holds, stay
        // outside the measured time.
        state.PauseTiming();
        if (client->controller->GetChatData(Chat::Models::ChannelType::WorldChat, "C7_serverId_w1").size() != count)
            state.SkipWithError("not every push was kept");
        client.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Bytes held per message: every pushed message kept by the stores and the
// controller, beside the decoded pushes kept in a vector.
void BM_HeldBytesPerMessage(benchmark::State& state) {
    Engine::Reset();
    const auto count = static_cast<std::size_t>(state.range(0));
    double stores = 0, bare = 0;
    for (auto _ : state) {
        {
            auto frames = Burst(count, 1);
            Client client(static_cast<std::int32_t>(count));
            // Read after the client has connected, so the cost of its setup is not charged to the
            // messages.
            const auto before = HeapInUse();
            client.Feed(std::move(frames));
            // The growth is shared out over the burst: 12,000,000 more bytes after 10,000 messages
            // would be reported as 1200.
            stores = static_cast<double>(HeapInUse() - before) / static_cast<double>(count);
        }
        {
            // These frames stay alive until the block ends, so their bytes are in both readings
            // and cancel out, leaving the decoded pushes.
            const auto frames = Burst(count, 1);
            const auto before = HeapInUse();
            std::vector<Pb::NewMessagePush> held;
            held.reserve(count);
            for (const auto& frame : frames) {
                auto netMsg = Chat::Schema::Parse<Pb::NetMsg>(
                    std::string_view(reinterpret_cast<const char*>(frame.data()), frame.size()));
                held.push_back(Chat::Schema::Parse<Pb::NewMessagePush>(netMsg.msgdata()));
            }
            bare = static_cast<double>(HeapInUse() - before) / static_cast<double>(count);
        }
    }
    // Both values are overwritten on each iteration, so the counters show the last one; the
    // registration below asks for exactly one.
    state.counters["stores_bytes_per_message"] = stores;
    state.counters["decoded_push_bytes_per_message"] = bare;
}

BENCHMARK(BM_BareDecode)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QueueTransportStoresCounters)->Arg(10000)->Unit(benchmark::kMillisecond);
// The iteration count is fixed at 3 in place of the library's own choice, which looks at measured
// time only and would ignore the costly untimed setup. The sizes grow tenfold, so a steady
// items-per-second figure means a steady cost per push.
BENCHMARK(BM_PushGrowthCapRaised)->Arg(1000)->Arg(10000)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeldBytesPerMessage)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

// Written out in place of BENCHMARK_MAIN() because the schema and console calls have to come
// before the first benchmark runs.
int main(int argc, char** argv) {
    Chat::Schema::Initialize();
    Engine::Console::SetEcho(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
