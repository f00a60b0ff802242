// The chat client's JSON codec reading a remote configuration of about
// 10 KB, beside nlohmann's own parse of the same text into its DOM; and the
// message store merging history pages, beside a bare sort and hash-set
// duplicate test of the same messages.
#include "chat/common/codec/JsonHelper.h"
#include "chat/setting/ChatRemoteConfig.h"
#include "chat/storage/MessageData.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

using Lumenbay::Chat::Common::Codec::JsonHelper;
using Lumenbay::Chat::Setting::ChatRemoteConfig;

std::string RemoteConfigText() {
    ChatRemoteConfig config;
    config.switch_.emplace().enable_chat_at = true;
    auto& global = config.globalConfig.emplace();
    global.url.emplace().translate = "https://translate.example.test/api/v1/translate";
    global.redDotChannelTypes.emplace(std::vector<std::int32_t>{1, 2, 3, -1, -2});
    auto& limits = global.chatLimit.emplace();
    auto& settings = global.userSetting.emplace();
    for (int i = 0; i < 120; ++i) {
        limits[std::to_string(i - 60)] = {i, i * 2, 100 + i};
        settings["key" + std::to_string(i)] = JsonHelper::Json{{"on", i % 2 == 0}, {"name", "设置"}};
    }
    config.gm_config.emplace().AppId = 7;
    return JsonHelper::ToJson(config);
}

const std::string& Text() {
    static const std::string text = RemoteConfigText();
    return text;
}

void ReadThroughTheCodec(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(JsonHelper::FromJson<ChatRemoteConfig>(Text()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Text().size()));
    state.counters["bytes"] = static_cast<double>(Text().size());
}
BENCHMARK(ReadThroughTheCodec);

void ParseOrderedJson(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(nlohmann::ordered_json::parse(Text()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Text().size()));
}
BENCHMARK(ParseOrderedJson);

constexpr int kChannels = 100;
constexpr int kPage = 50;

// Page p of a channel: 50 messages, newest first as a page may come, each
// page older than the last, with 10 repeats of the page before.
Lumenbay::Chat::Protobuf::HistoryMsgRet Page(int channel, int page) {
    Lumenbay::Chat::Protobuf::HistoryMsgRet ret;
    const std::int64_t top = 1'000'000 - page * (kPage - 10);
    for (int i = 0; i < kPage; ++i) {
        auto& message = *ret.add_msglist();
        message.mutable_serverpart()->set_messageid(top - i);
        message.mutable_commonpart()->set_channelid("C7_" + std::to_string(channel));
        message.mutable_commonpart()->set_channeltype(1);
        message.mutable_commonpart()->set_senderuserid(12);
        message.mutable_commonpart()->set_content("a message of ordinary length");
    }
    auto& sender = (*ret.mutable_sendusermap())[12];
    sender.set_userid(12);
    return ret;
}

// Every page is built before timing starts; a round merges page `round` into
// each channel, so each pass after the first merges into full channels.
constexpr int kRounds = 8;
using Pages = std::vector<std::vector<Lumenbay::Chat::Protobuf::HistoryMsgRet>>;

// Page `round` of every channel, per round.
void BuildPages(Pages& pages) {
    pages.assign(kRounds, {});
    for (int r = 0; r < kRounds; ++r) {
        for (int c = 0; c < kChannels; ++c) pages[r].push_back(Page(c, r));
    }
}

void MergeHistoryPages(benchmark::State& state) {
    using namespace Lumenbay::Chat;
    Pages pages;
    for (auto _ : state) {
        state.PauseTiming();
        BuildPages(pages);
        auto user = std::make_shared<Protobuf::UserInfo>();
        user->set_userid(12);
        Storage::MessageData store(user, std::make_shared<Setting::SettingInfo>(7, 1, "", std::nullopt, std::nullopt,
                                                                                false, "", "", "1.0", "bench"));
        state.ResumeTiming();
        for (int r = 0; r < kRounds; ++r) {
            for (auto& page : pages[r]) benchmark::DoNotOptimize(store.SetHistoryChannelMsgList(std::move(page), false));
        }
    }
    state.SetItemsProcessed(state.iterations() * kRounds * kChannels * kPage);
}
BENCHMARK(MergeHistoryPages)->Unit(benchmark::kMillisecond);

// The least any merge must do: the same messages made shared, tested against
// a hash set per channel, sorted, and cut to 50.
void SortAndHashBaseline(benchmark::State& state) {
    using namespace Lumenbay::Chat;
    Pages pages;
    for (auto _ : state) {
        state.PauseTiming();
        BuildPages(pages);
        std::vector<std::vector<std::shared_ptr<Protobuf::MessageInfo>>> kept(kChannels);
        std::vector<std::unordered_set<std::int64_t>> seen(kChannels);
        state.ResumeTiming();
        for (int r = 0; r < kRounds; ++r) {
            for (int c = 0; c < kChannels; ++c) {
                auto& list = kept[c];
                for (auto& message : *pages[r][c].mutable_msglist()) {
                    if (!seen[c].insert(message.serverpart().messageid()).second) continue;
                    list.push_back(std::make_shared<Protobuf::MessageInfo>(std::move(message)));
                }
                std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
                    return a->serverpart().messageid() < b->serverpart().messageid();
                });
                if (list.size() > 50) list.erase(list.begin(), list.end() - 50);
            }
        }
        benchmark::DoNotOptimize(kept);
    }
    state.SetItemsProcessed(state.iterations() * kRounds * kChannels * kPage);
}
BENCHMARK(SortAndHashBaseline)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
