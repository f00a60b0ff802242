// The dictionary reader over a generated 5 MB dictionary beside a plain
// memcpy of the same bytes, and the manager's GetString beside a lookup in a
// plain std::unordered_map of the same entries.

#include "framework/module/FrameworkManager.h"
#include "media/MediaTypes.h"
#include "media/engine/DefaultLocalizationHelper.h"
#include "media/localization/ILocalizationManager.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using EngineFramework::DefaultLocalizationHelper;
using Framework::Localization::Dictionary;

// Two pairs of benchmarks run here, each a measured path and its yardstick over the same data. The
// first pair shares one dictionary image, built by File on first use and fetched before the timed
// loop, so generating it is not timed. The second pair shares the content of Entries and the same
// walk over a subset of its keys. The manager is set up and shut down inside its own benchmark
// function, because the library may call that function more than once.
constexpr std::size_t kTarget = 5 * 1024 * 1024;

// Writes a four-byte length, lowest byte first, then the raw bytes without a terminator. A text of
// 300 bytes starts with 2C 01 00 00.
void Append(std::vector<std::byte>& out, const std::string& text) {
    const auto length = static_cast<std::uint32_t>(text.size());
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::byte>(length >> (8 * i)));
    for (char c : text) out.push_back(static_cast<std::byte>(c));
}

std::string Key(int i) { return "ui.window." + std::to_string(i) + ".title"; }

// Keys of ~20 bytes and values of 40 to 200 bytes, one of 6,000 now and then.
const std::vector<std::byte>& File() {
    static const std::vector<std::byte> file = [] {
        std::vector<std::byte> out;
        // The size is tested before a pair is added, so the last pair may pass the target by some
        // 6,000 bytes; the extra 8192 keeps that from reallocating.
        out.reserve(kTarget + 8192);
        for (int i = 0; out.size() < kTarget; ++i) {
            Append(out, Key(i));
            // Index 0 also takes the 6,000 branch; index 161 gives 41 bytes of 'f'.
            Append(out, std::string(i % 997 == 0 ? 6000 : 40 + i % 160, static_cast<char>('a' + i % 26)));
        }
        return out;
    }();
    return file;
}

void BM_ReadDictionary(benchmark::State& state) {
    const auto& file = File();
    for (auto _ : state) {
        // A fresh dictionary per pass, so building and freeing it are part of the time.
        Dictionary result;
        DefaultLocalizationHelper::RawLoadConfig(file, result);
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
}
BENCHMARK(BM_ReadDictionary)->Unit(benchmark::kMillisecond);

void BM_MemcpySameBytes(benchmark::State& state) {
    const auto& file = File();
    std::vector<std::byte> copy(file.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), file.data(), file.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
}
BENCHMARK(BM_MemcpySameBytes)->Unit(benchmark::kMillisecond);

constexpr int kEntries = 10'000;

Dictionary Entries() {
    Dictionary entries;
    for (int i = 0; i < kEntries; ++i) entries.emplace(Key(i), "Window " + std::to_string(i));
    return entries;
}

// Hands the manager the same entries for any name.
class BenchHelper final : public Framework::Localization::ILocalizationHelper {
public:
    Framework::Localization::Language SystemLang() const override { return Framework::Localization::Language::English; }
    std::unique_ptr<Dictionary> LoadConfig(std::string_view, std::string_view) override {
        return std::make_unique<Dictionary>(Entries());
    }
    void LoadConfigAsync(std::string_view, std::string_view, LoadCompleted complete) override {
        // Completes before returning, on the calling thread, so the caller has nothing to wait
        // for.
        complete(LoadConfig({}, {}));
    }
    void Destroy() override {}
};

void BM_GetString(benchmark::State& state) {
    Framework::RegisterMediaTypes();
    auto* manager = Framework::FrameworkManager::CreateManager<Framework::Localization::ILocalizationManager>();
    // The helper goes in before the load, which takes its entries from it.
    manager->SetLocalizationHelper(std::make_shared<BenchHelper>());
    manager->LoadBasicConfig("ui", "Lang/Common.bytes");
    std::vector<std::string> keys;
    // A step of 7 gives 1,429 keys, from index 0 to 9996, and next wraps after the last.
    for (int i = 0; i < kEntries; i += 7) keys.push_back(Key(i));
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(manager->GetString(keys[next]));
        next = (next + 1) % keys.size();
    }
    Framework::FrameworkManager::Shutdown();
}
BENCHMARK(BM_GetString);

void BM_UnorderedMapLookup(benchmark::State& state) {
    std::unordered_map<std::string, std::string> map;
    for (auto& [key, value] : Entries()) map.emplace(key, value);
    std::vector<std::string> keys;
    // These keys come from the same range that filled the map, which is why find's result is used
    // below without a test.
    for (int i = 0; i < kEntries; i += 7) keys.push_back(Key(i));
    std::size_t next = 0;
    for (auto _ : state) {
        // Copied out, as GetString gives its caller a string of its own.
        benchmark::DoNotOptimize(std::string(map.find(keys[next])->second));
        next = (next + 1) % keys.size();
    }
}
BENCHMARK(BM_UnorderedMapLookup);

}  // namespace

BENCHMARK_MAIN();
