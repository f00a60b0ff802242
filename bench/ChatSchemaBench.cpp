// Decoding a history answer the way the chat client receives one: 100
// messages, each with extras (a mention and a reply), and a 50-entry sender
// map. Our decode (tolerant parse, then every extra read from its bytes) on
// the heap and on a protobuf arena, beside the library's bare parse of the
// same bytes.

#include "chat/schema/MessageExtra.h"
#include "chat/schema/MessageParser.h"
#include "chat/schema/Protobuf.h"

#include <benchmark/benchmark.h>
#include <google/protobuf/arena.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

namespace Pb = Lumenbay::Chat::Protobuf;
namespace Schema = Lumenbay::Chat::Schema;

constexpr int kMessages = 100;
constexpr int kSenders = 50;
constexpr std::int64_t kFirstUser = 100000;
constexpr std::int64_t kFirstMessage = 900000;

Pb::MessageExtraInfo MakeExtra(int i) {
    Pb::MessageExtraInfo extra;
    auto* at = extra.add_atusers();
    at->set_userid(kFirstUser + (i + 1) % kSenders);
    at->set_username("player" + std::to_string((i + 1) % kSenders));
    auto* word = extra.mutable_contentinfo()->add_replacewords();
    word->set_text("[@]");
    word->set_texttype(1);
    word->set_canclick(true);
    word->set_clickparam(std::to_string(at->userid()));
    extra.mutable_titleinfo()->set_text("the message replied to, quoted in full");
    extra.set_replyrootmessageid(kFirstMessage + i - 1);
    extra.set_originsender(kFirstUser + (i + 2) % kSenders);
    return extra;
}

std::string MakeHistoryAnswer() {
    Pb::HistoryMsgRet ret;
    ret.mutable_result()->set_success(true);
    ret.mutable_result()->set_opcode(Pb::LoadHistoryMsgSuccess);
    for (int i = 0; i < kMessages; ++i) {
        auto* message = ret.add_msglist();
        auto* common = message->mutable_commonpart();
        common->set_channeltype(2);
        common->set_channelid("C7_guildId_77");
        common->set_content("[@] a line of alliance chat of ordinary length, number " + std::to_string(i));
        common->set_type(Pb::Text);
        common->set_sendlocaltime(1700000000000 + i * 1000);
        common->set_senderuserid(kFirstUser + i % kSenders);
        common->set_serverid(9);
        common->set_extra(MakeExtra(i).SerializeAsString());
        auto* server = message->mutable_serverpart();
        server->set_messageid(kFirstMessage + i);
        server->set_servertime(1700000000100 + i * 1000);
    }
    for (int s = 0; s < kSenders; ++s) {
        auto& sender = (*ret.mutable_sendusermap())[kFirstUser + s];
        sender.set_userid(kFirstUser + s);
        auto* user = sender.mutable_userinfo();
        user->set_userid(kFirstUser + s);
        user->set_username("player" + std::to_string(s));
        user->set_serverid(9);
        user->set_language("en");
        user->set_level(30 + s % 20);
        user->set_allianceid("77");
        user->set_alliancename("The Seventy-Seven");
        user->set_headpic("https://cdn.invalid/head/" + std::to_string(s) + ".png");
        user->set_userextra(R"({"headBoxImageId":3,"messageBubbleId":2,"power":123456})");
        sender.mutable_serveruserinfo()->set_userid(kFirstUser + s);
    }
    return ret.SerializeAsString();
}

const std::string& HistoryAnswer() {
    static const std::string bytes = MakeHistoryAnswer();
    return bytes;
}

void Report(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(HistoryAnswer().size()));
    state.counters["messages"] = benchmark::Counter(static_cast<double>(state.iterations()) * kMessages,
                                                    benchmark::Counter::kIsRate);
}

// The library alone: the answer parsed, its extras left as bytes.
void BM_HistoryBareParseFromString(benchmark::State& state) {
    const std::string& bytes = HistoryAnswer();
    for (auto _ : state) {
        Pb::HistoryMsgRet ret;
        benchmark::DoNotOptimize(ret.ParseFromString(bytes));
        benchmark::DoNotOptimize(ret);
    }
    Report(state);
}
BENCHMARK(BM_HistoryBareParseFromString);

// The library alone, extras included: the floor under our decode.
void BM_HistoryBareParseFromStringWithExtras(benchmark::State& state) {
    const std::string& bytes = HistoryAnswer();
    for (auto _ : state) {
        Pb::HistoryMsgRet ret;
        benchmark::DoNotOptimize(ret.ParseFromString(bytes));
        std::vector<Pb::MessageExtraInfo> extras(static_cast<std::size_t>(ret.msglist_size()));
        for (int i = 0; i < ret.msglist_size(); ++i) {
            benchmark::DoNotOptimize(extras[static_cast<std::size_t>(i)].ParseFromString(ret.msglist(i).commonpart().extra()));
        }
        benchmark::DoNotOptimize(extras.data());
    }
    Report(state);
}
BENCHMARK(BM_HistoryBareParseFromStringWithExtras);

void BM_HistoryDecode(benchmark::State& state) {
    const std::string& bytes = HistoryAnswer();
    for (auto _ : state) {
        Pb::HistoryMsgRet ret;
        Schema::ParseInto(ret, bytes);
        std::vector<Pb::MessageExtraInfo> extras(static_cast<std::size_t>(ret.msglist_size()));
        for (int i = 0; i < ret.msglist_size(); ++i) {
            Schema::DecodeExtra(ret.msglist(i).commonpart().extra(), extras[static_cast<std::size_t>(i)]);
        }
        benchmark::DoNotOptimize(extras.data());
    }
    Report(state);
}
BENCHMARK(BM_HistoryDecode);

// Every record of one answer on one arena, freed at once with it.
void BM_HistoryDecodeArena(benchmark::State& state) {
    const std::string& bytes = HistoryAnswer();
    for (auto _ : state) {
        google::protobuf::Arena arena;
        auto* ret = google::protobuf::Arena::CreateMessage<Pb::HistoryMsgRet>(&arena);
        Schema::ParseInto(*ret, bytes);
        for (int i = 0; i < ret->msglist_size(); ++i) {
            auto* extra = google::protobuf::Arena::CreateMessage<Pb::MessageExtraInfo>(&arena);
            Schema::DecodeExtra(ret->msglist(i).commonpart().extra(), *extra);
            benchmark::DoNotOptimize(extra);
        }
    }
    Report(state);
}
BENCHMARK(BM_HistoryDecodeArena);

// The same with the arena's first block reused from one answer to the next,
// as a receive loop would keep it.
void BM_HistoryDecodeArenaReusedBlock(benchmark::State& state) {
    const std::string& bytes = HistoryAnswer();
    std::vector<char> block(256 * 1024);
    google::protobuf::ArenaOptions options;
    options.initial_block = block.data();
    options.initial_block_size = block.size();
    for (auto _ : state) {
        google::protobuf::Arena arena(options);
        auto* ret = google::protobuf::Arena::CreateMessage<Pb::HistoryMsgRet>(&arena);
        Schema::ParseInto(*ret, bytes);
        for (int i = 0; i < ret->msglist_size(); ++i) {
            auto* extra = google::protobuf::Arena::CreateMessage<Pb::MessageExtraInfo>(&arena);
            Schema::DecodeExtra(ret->msglist(i).commonpart().extra(), *extra);
            benchmark::DoNotOptimize(extra);
        }
    }
    Report(state);
}
BENCHMARK(BM_HistoryDecodeArenaReusedBlock);

}  // namespace

BENCHMARK_MAIN();
