// Decoding a history answer the way the chat client receives one: 100
// messages, each with extras (a mention and a reply), and a 50-entry sender
// map. Our decode (tolerant parse, then every extra read from its bytes) on
// the heap and on a protobuf arena, beside the library's bare parse of the
// same bytes.
//
// Decoding the initial push after a login: 200 channel records (groups with
// owner, admins, a nickname and a setting) and 200 senders with profiles, on
// the heap and on an arena, beside the bare parse.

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

// Our decode with every record of the answer on `arena`.
void DecodeHistoryOn(google::protobuf::Arena& arena, const std::string& bytes) {
    auto* ret = google::protobuf::Arena::CreateMessage<Pb::HistoryMsgRet>(&arena);
    Schema::ParseInto(*ret, bytes);
    for (int i = 0; i < ret->msglist_size(); ++i) {
        auto* extra = google::protobuf::Arena::CreateMessage<Pb::MessageExtraInfo>(&arena);
        Schema::DecodeExtra(ret->msglist(i).commonpart().extra(), *extra);
        benchmark::DoNotOptimize(extra);
    }
}

// Every record of one answer on one arena, freed at once with it.
void BM_HistoryDecodeArena(benchmark::State& state) {
    const std::string& bytes = HistoryAnswer();
    for (auto _ : state) {
        google::protobuf::Arena arena;
        DecodeHistoryOn(arena, bytes);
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
        DecodeHistoryOn(arena, bytes);
    }
    Report(state);
}
BENCHMARK(BM_HistoryDecodeArenaReusedBlock);

// The initial push of a user in many groups: one record per channel with
// its group part, one sender per member seen, a setting per group.
std::string MakeInitialPush(int channels, int senders) {
    Pb::InitPush push;
    constexpr std::int64_t kSelf = 100000;
    for (int i = 0; i < channels; ++i) {
        auto* data = push.add_channeldatalist();
        const std::string id = i == 0 ? "C7_serverId_3" : i == 1 ? "C7_guildId_9" : "G7_" + std::to_string(5000 + i);
        data->mutable_channelbase()->set_channeltype(i == 0 ? 1 : i == 1 ? 2 : Pb::GroupChat);
        data->mutable_channelbase()->set_channelid(id);
        data->set_name("Channel " + std::to_string(i));
        data->set_pic("https://cdn.invalid/group/" + std::to_string(i) + ".png");
        if (i < 2) continue;
        auto* group = data->mutable_group();
        group->set_owner(kSelf + i);
        group->set_status(i % 20 == 0 ? Pb::GroupStatusTypeDissolve : Pb::GroupStatusTypeNomal);
        for (int a = 0; a < 3; ++a) group->add_admins(kSelf + i + a);
        (*group->mutable_nicknames())[kSelf + i] = "nick" + std::to_string(i);
        auto& setting = (*push.mutable_channelsettingmap())[id];
        setting.set_silent(i % 3 == 0);
        setting.set_toptime(i % 5 == 0 ? 1700000000000 + i : 0);
    }
    for (int i = 0; i < senders; ++i) {
        const std::int64_t userId = kSelf + i;
        auto& sender = (*push.mutable_sendusermap())[userId];
        sender.set_userid(userId);
        auto* user = sender.mutable_userinfo();
        user->set_userid(userId);
        user->set_username("Player" + std::to_string(i));
        user->set_serverid(3);
        user->set_language("en");
        user->set_level(i % 60);
        user->set_allianceid(std::to_string(9 + i % 7));
        user->set_alliancename("Alliance " + std::to_string(i % 7));
        user->set_headpic("head_" + std::to_string(i % 40));
        user->set_userextra(R"({"headBoxImageId":12,"messageBubbleId":3,"power":)" + std::to_string(1000 * i) + "}");
        user->set_lastonline(1700000000000 + i);
        sender.mutable_serveruserinfo()->set_userid(userId);
    }
    push.mutable_selfserveruser()->set_userid(kSelf);
    return push.SerializeAsString();
}

const std::string& InitialPush() {
    static const std::string bytes = MakeInitialPush(200, 200);
    return bytes;
}

void ReportInitPush(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(InitialPush().size()));
}

// The library alone, without the ill-formed UTF-8 repair.
void BM_InitPushBareParseFromString(benchmark::State& state) {
    const std::string& bytes = InitialPush();
    for (auto _ : state) {
        Pb::InitPush push;
        benchmark::DoNotOptimize(push.ParseFromString(bytes));
        benchmark::DoNotOptimize(push);
    }
    ReportInitPush(state);
}
BENCHMARK(BM_InitPushBareParseFromString)->Unit(benchmark::kMicrosecond);

void BM_InitPushDecode(benchmark::State& state) {
    const std::string& bytes = InitialPush();
    for (auto _ : state) {
        Pb::InitPush push;
        Schema::ParseInto(push, bytes);
        benchmark::DoNotOptimize(push);
    }
    ReportInitPush(state);
}
BENCHMARK(BM_InitPushDecode)->Unit(benchmark::kMicrosecond);

// Every record of the push on one arena, freed at once with it.
void BM_InitPushDecodeArena(benchmark::State& state) {
    const std::string& bytes = InitialPush();
    for (auto _ : state) {
        google::protobuf::Arena arena;
        auto* push = google::protobuf::Arena::CreateMessage<Pb::InitPush>(&arena);
        Schema::ParseInto(*push, bytes);
        benchmark::DoNotOptimize(push);
    }
    ReportInitPush(state);
}
BENCHMARK(BM_InitPushDecodeArena)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
