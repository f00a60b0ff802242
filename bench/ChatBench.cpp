// The chat client's JSON codec reading a remote configuration of about
// 10 KB, beside nlohmann's own parse of the same text into its DOM.
#include "chat/common/codec/JsonHelper.h"
#include "chat/setting/ChatRemoteConfig.h"

#include <benchmark/benchmark.h>

#include <string>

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

}  // namespace

BENCHMARK_MAIN();
