// The native library's stopwatch through the bindings beside a direct
// clock read, and a flow field beside a plain Dijkstra of the same moves.

#include "gameplay/brackwater/NativeLibrary.h"
#include "gameplay/brackwater/W.h"

#include <benchmark/benchmark.h>

#include <climits>
#include <ctime>
#include <functional>
#include <queue>
#include <random>
#include <vector>

namespace {

using BrackwaterPlugins::W;

// Sets calls into the native library beside plain C++ that does like work: ten million timer reads
// beside clock_gettime, and a flow field on a square grid beside a Dijkstra search from its
// centre. This function gives the library its path once per process, and each benchmark that goes
// through W calls it before its timed loop. The grid is built once and shared, so both searches
// see the same walls.
void UseBuiltLibrary() {
    static const bool once = [] {
        BrackwaterPlugins::NativeLibrary::Instance().SetPath(CORVEL_BRACKWATER_LIBRARY);
        return true;
    }();
    (void)once;
}

// Reads per iteration, not per report: a reported 200 ms means 20 ns for one read.
constexpr int kClockReads = 10'000'000;

void TimerThroughBinding(benchmark::State& state) {
    UseBuiltLibrary();
    for (auto _ : state) {
        uint64_t sum = 0;
        for (int i = 0; i < kClockReads; ++i) sum += W::TIMER_GetTime_100ns();
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(TimerThroughBinding)->Unit(benchmark::kMillisecond);

void TimerDirectClockGettime(benchmark::State& state) {
    for (auto _ : state) {
        uint64_t sum = 0;
        for (int i = 0; i < kClockReads; ++i) {
            timespec ts{};
            clock_gettime(CLOCK_MONOTONIC, &ts);
            // Counts in units of 100 ns: 2 s and 350 ns give 20,000,000 + 3, the rest being cut
            // off.
            sum += static_cast<uint64_t>(ts.tv_sec) * 10'000'000 + static_cast<uint64_t>(ts.tv_nsec) / 100;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(TimerDirectClockGettime)->Unit(benchmark::kMillisecond);

constexpr int kSide = 512;

const std::vector<uint8_t>& FieldMap() {
    static const std::vector<uint8_t> map = [] {
        // The fixed seed gives the same walls in every run, so results stay comparable.
        std::mt19937 rng(512);
        std::bernoulli_distribution wall(0.2);
        std::vector<uint8_t> cells(kSide * kSide);
        for (auto& c : cells) c = wall(rng) ? 1 : 0;
        // The centre is the destination of both searches and must be open. Cells are stored row by
        // row, so (256, 256) is index 131,328.
        cells[kSide / 2 + kSide / 2 * kSide] = 0;
        return cells;
    }();
    return map;
}

void FlowField512(benchmark::State& state) {
    UseBuiltLibrary();
    const auto& map = FieldMap();
    for (auto _ : state) {
        const uint64_t h = W::FlowField_Create(map, kSide * kSide, kSide, kSide, kSide / 2, kSide / 2);
        benchmark::DoNotOptimize(W::FlowField_GetValue(h));
        // A field is created in every pass, so its handle is given back in the same pass, after
        // the value has been read.
        W::FlowField_Destory(h);
    }
}
BENCHMARK(FlowField512)->Unit(benchmark::kMillisecond);

// The reference: a textbook Dijkstra with std::priority_queue, values only.
void Dijkstra512(benchmark::State& state) {
    const auto& map = FieldMap();
    // The bounds are tested first, so map is never indexed with a cell outside the grid.
    auto free = [&](int x, int y) { return x >= 0 && y >= 0 && x < kSide && y < kSide && map[x + y * kSide] == 0; };
    for (auto _ : state) {
        // INT64_MAX marks a cell not reached. It never enters a sum, since only cells with a
        // finite distance are queued.
        std::vector<int64_t> dist(map.size(), INT64_MAX);
        using E = std::pair<int64_t, int>;
        std::priority_queue<E, std::vector<E>, std::greater<>> open;
        const int dest = kSide / 2 + kSide / 2 * kSide;
        dist[dest] = 0;
        open.emplace(0, dest);
        while (!open.empty()) {
            auto [d, c] = open.top();
            open.pop();
            // A cell is queued again whenever its distance drops, and the older entry stays in the
            // heap. If it was queued at 42,426 and then at 40,000, the second entry to come out no
            // longer matches dist and is skipped.
            if (d != dist[c]) continue;
            const int x = c % kSide, y = c / kSide;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    if ((dx | dy) == 0 || !free(x + dx, y + dy)) continue;
                    // A diagonal step needs both cells beside it open, so paths don't cut the
                    // corners of walls.
                    if (dx != 0 && dy != 0 && !(free(x + dx, y) && free(x, y + dy))) continue;
                    const int n = c + dx + dy * kSide;
                    // Whole-number costs, with 14142 standing for 10000 times the square root of
                    // two.
                    const int64_t nd = d + (dx != 0 && dy != 0 ? 14142 : 10000);
                    if (nd < dist[n]) {
                        dist[n] = nd;
                        open.emplace(nd, n);
                    }
                }
        }
        benchmark::DoNotOptimize(dist.data());
    }
}
BENCHMARK(Dijkstra512)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
