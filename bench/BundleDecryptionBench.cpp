// The in-place bundle transform beside a plain memcpy of the same size: the
// keyed XOR runs on every read of an in-place bundle, and a read already
// copies the bytes once, so memcpy is the floor it is measured against.

#include "engine/asset/InPlaceStreamDecryptionHelper.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <vector>

namespace {

using EngineFramework::InPlaceStreamDecryptionHelper;

void Configure() {
    static const bool done = [] {
        std::array<std::uint8_t, 12> key{};
        for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(0x35 + 17 * i);
        InPlaceStreamDecryptionHelper::Configure(key);
        return true;
    }();
    static_cast<void>(done);
}

void BM_PostProcessRead(benchmark::State& state) {
    Configure();
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(state.range(0)), 0x5a);
    std::int64_t start = 7;
    for (auto _ : state) {
        InPlaceStreamDecryptionHelper::PostProcessRead(buffer.data(), start, static_cast<std::int64_t>(buffer.size()));
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
        ++start;
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_Memcpy(benchmark::State& state) {
    std::vector<std::uint8_t> from(static_cast<std::size_t>(state.range(0)), 0x5a);
    std::vector<std::uint8_t> to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_PostProcessRead)->RangeMultiplier(4)->Range(1 << 20, 64 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Memcpy)->RangeMultiplier(4)->Range(1 << 20, 64 << 20)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
