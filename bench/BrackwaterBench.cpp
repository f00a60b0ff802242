// The native library's stopwatch through the bindings beside a direct
// clock read, and a flow field beside a plain Dijkstra of the same moves.

#include "gameplay/brackwater/NativeLibrary.h"
#include "gameplay/brackwater/W.h"
#include "gameplay/pathfinding/SimplePathfinder.h"

#include <benchmark/benchmark.h>

#include <array>
#include <climits>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <unistd.h>
#include <functional>
#include <cmath>
#include <memory>
#include <queue>
#include <random>
#include <vector>

namespace {

using BrackwaterPlugins::W;

void UseBuiltLibrary() {
    static const bool once = [] {
        BrackwaterPlugins::NativeLibrary::Instance().SetPath(CORVEL_BRACKWATER_LIBRARY);
        return true;
    }();
    (void)once;
}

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
            sum += static_cast<uint64_t>(ts.tv_sec) * 10'000'000 + static_cast<uint64_t>(ts.tv_nsec) / 100;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(TimerDirectClockGettime)->Unit(benchmark::kMillisecond);

constexpr int kSide = 512;

const std::vector<uint8_t>& FieldMap() {
    static const std::vector<uint8_t> map = [] {
        std::mt19937 rng(512);
        std::bernoulli_distribution wall(0.2);
        std::vector<uint8_t> cells(kSide * kSide);
        for (auto& c : cells) c = wall(rng) ? 1 : 0;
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
        W::FlowField_Destory(h);
    }
}
BENCHMARK(FlowField512)->Unit(benchmark::kMillisecond);

// The reference: a textbook Dijkstra with std::priority_queue, values only.
void Dijkstra512(benchmark::State& state) {
    const auto& map = FieldMap();
    auto free = [&](int x, int y) { return x >= 0 && y >= 0 && x < kSide && y < kSide && map[x + y * kSide] == 0; };
    for (auto _ : state) {
        std::vector<int64_t> dist(map.size(), INT64_MAX);
        using E = std::pair<int64_t, int>;
        std::priority_queue<E, std::vector<E>, std::greater<>> open;
        const int dest = kSide / 2 + kSide / 2 * kSide;
        dist[dest] = 0;
        open.emplace(0, dest);
        while (!open.empty()) {
            auto [d, c] = open.top();
            open.pop();
            if (d != dist[c]) continue;
            const int x = c % kSide, y = c / kSide;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    if ((dx | dy) == 0 || !free(x + dx, y + dy)) continue;
                    if (dx != 0 && dy != 0 && !(free(x + dx, y) && free(x, y + dy))) continue;
                    const int n = c + dx + dy * kSide;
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

// Jump-point search on 1024x1024 maps beside a plain A* of the same moves
// and costs, over one seeded set of queries; the costs must agree.
constexpr int kBig = 1024;

struct BigMap {
    const char* name;
    std::vector<uint8_t> cells;
};

bool FreeCell(const std::vector<uint8_t>& m, int x, int y) {
    return x >= 0 && y >= 0 && x < kBig && y < kBig && m[x + y * kBig] == 0;
}

const std::vector<BigMap>& BigMaps() {
    static const std::vector<BigMap> maps = [] {
        std::vector<BigMap> out;
        std::mt19937 rng(1024);
        std::vector<uint8_t> sparse(kBig * kBig);
        for (auto& c : sparse) c = rng() % 100 < 5 ? 1 : 0;
        out.push_back({"sparse", sparse});
        std::vector<uint8_t> rooms(kBig * kBig);
        for (int y = 0; y < kBig; ++y)
            for (int x = 0; x < kBig; ++x)
                if ((x % 32 == 31 || y % 32 == 31) && (x % 32 < 12 || x % 32 > 16) && (y % 32 < 12 || y % 32 > 16))
                    rooms[x + y * kBig] = 1;
        out.push_back({"rooms", rooms});
        return out;
    }();
    return maps;
}

struct Query {
    int16_t sx, sy, gx, gy;
};

std::vector<Query> Queries(const std::vector<uint8_t>& m) {
    std::mt19937 rng(7);
    std::vector<Query> q;
    while (q.size() < 16) {
        Query c{static_cast<int16_t>(rng() % kBig), static_cast<int16_t>(rng() % kBig),
                static_cast<int16_t>(rng() % kBig), static_cast<int16_t>(rng() % kBig)};
        if (FreeCell(m, c.sx, c.sy) && FreeCell(m, c.gx, c.gy)) q.push_back(c);
    }
    return q;
}

int64_t Octile(int64_t dx, int64_t dy) {
    dx = std::abs(dx);
    dy = std::abs(dy);
    return 10000 * (std::max(dx, dy) - std::min(dx, dy)) + 14142 * std::min(dx, dy);
}

int64_t AStar(const std::vector<uint8_t>& m, const Query& q, int64_t& expansions) {
    static std::vector<int64_t> dist;
    dist.assign(m.size(), INT64_MAX);
    using E = std::pair<int64_t, int>;
    std::priority_queue<E, std::vector<E>, std::greater<>> open;
    const int start = q.sx + q.sy * kBig;
    dist[start] = 0;
    open.emplace(Octile(q.gx - q.sx, q.gy - q.sy), start);
    while (!open.empty()) {
        auto [f, c] = open.top();
        open.pop();
        const int x = c % kBig, y = c / kBig;
        if (f != dist[c] + Octile(q.gx - x, q.gy - y)) continue;
        ++expansions;
        if (x == q.gx && y == q.gy) return dist[c];
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                if ((dx | dy) == 0 || !FreeCell(m, x + dx, y + dy)) continue;
                if (dx != 0 && dy != 0 && !(FreeCell(m, x + dx, y) && FreeCell(m, x, y + dy))) continue;
                const int n = c + dx + dy * kBig;
                const int64_t nd = dist[c] + (dx != 0 && dy != 0 ? 14142 : 10000);
                if (nd < dist[n]) {
                    dist[n] = nd;
                    open.emplace(nd + Octile(q.gx - x - dx, q.gy - y - dy), n);
                }
            }
    }
    return -1;
}

int64_t PathCost(uintptr_t address) {
    if (!address) return -1;
    int32_t count = 0;
    std::memcpy(&count, reinterpret_cast<const void*>(address), sizeof count);
    int64_t cost = 0;
    int16_t prev[2];
    std::memcpy(prev, reinterpret_cast<const uint8_t*>(address) + 4, sizeof prev);
    for (int32_t i = 1; i < count; ++i) {
        int16_t xy[2];
        std::memcpy(xy, reinterpret_cast<const uint8_t*>(address) + 4 + 4 * i, sizeof xy);
        cost += Octile(xy[0] - prev[0], xy[1] - prev[1]);
        std::memcpy(prev, xy, sizeof prev);
    }
    return cost;
}

// A data folder of the bench's own for the preprocessed tables.
const std::string& TableFolder() {
    static const std::string folder = [] {
        auto dir = std::filesystem::temp_directory_path() / ("corvel-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        BRACKWATER_SetDataFolder(dir.c_str());
        std::atexit([] { std::filesystem::remove_all(TableFolder()); });
        return dir.string();
    }();
    return folder;
}

void JpsBench(benchmark::State& state, int which, bool preprocessed) {
    UseBuiltLibrary();
    const auto& m = BigMaps()[which].cells;
    const auto queries = Queries(m);
    if (preprocessed) {
        TableFolder();
        W::JPS_PreprocessMap(m, kBig, kBig, BigMaps()[which].name, false);
    }
    const uint64_t map = W::JPS_CreateMap(m, kBig, kBig, preprocessed ? BigMaps()[which].name : "");
    if (map == 0) {
        state.SkipWithError("map not created");
        return;
    }
    std::vector<int64_t> expected;
    for (const auto& q : queries) {
        int64_t ignored = 0;
        expected.push_back(AStar(m, q, ignored));
    }
    for (std::size_t i = 0; i < queries.size(); ++i) {
        const uintptr_t p = W::JPS_FindFullPath(map, queries[i].sx, queries[i].sy, queries[i].gx, queries[i].gy);
        const int64_t cost = PathCost(p);
        W::JPS_FindPathFull_Release(p);
        if (cost != expected[i]) {
            state.SkipWithError("jump-point search and A* disagree on a cost");
            W::JPS_DeleteMap(map);
            return;
        }
    }
    for (auto _ : state)
        for (const auto& q : queries) W::JPS_FindPathFull_Release(W::JPS_FindFullPath(map, q.sx, q.sy, q.gx, q.gy));
    state.counters["queries"] = static_cast<double>(queries.size());
    W::JPS_DeleteMap(map);
}

void AStarBench(benchmark::State& state, int which) {
    const auto& m = BigMaps()[which].cells;
    const auto queries = Queries(m);
    int64_t expansions = 0;
    for (auto _ : state) {
        expansions = 0;
        for (const auto& q : queries) benchmark::DoNotOptimize(AStar(m, q, expansions));
    }
    state.counters["expansions"] = static_cast<double>(expansions);
}

// The managed grid path finder on the same maps and queries, no corner cut.
void SimplePathfinderBench(benchmark::State& state, int which) {
    const auto& m = BigMaps()[which].cells;
    const auto queries = Queries(m);
    const auto flags = std::make_unique<bool[]>(m.size());
    for (std::size_t i = 0; i < m.size(); ++i) flags[i] = m[i] == 0;
    EngineFramework::PathFinding::SimplePathfinder finder(kBig, kBig, {}, {flags.get(), m.size()}, false);
    finder.SetDiagonalNoCheck(false);
    auto ends = [](const Query& q) {
        return std::pair{::Engine::Vector2{q.sx + 0.5f, q.sy + 0.5f}, ::Engine::Vector2{q.gx + 0.5f, q.gy + 0.5f}};
    };
    for (const auto& q : queries) {
        int64_t ignored = 0;
        const int64_t expected = AStar(m, q, ignored);
        const auto [from, to] = ends(q);
        const auto path = finder.FindPath(from, to);
        int64_t cost = 0;
        for (std::size_t i = 1; i < path.size(); ++i)
            cost += Octile(std::lround(path[i].x - path[i - 1].x), std::lround(path[i].y - path[i - 1].y));
        if (path.empty() || cost != expected) {
            state.SkipWithError("the path finder and A* disagree on a cost");
            return;
        }
    }
    for (auto _ : state)
        for (const auto& q : queries) {
            const auto [from, to] = ends(q);
            benchmark::DoNotOptimize(finder.FindPath(from, to).size());
        }
    state.counters["queries"] = static_cast<double>(queries.size());
}

void PreprocessBench(benchmark::State& state, int which) {
    UseBuiltLibrary();
    TableFolder();
    const auto& m = BigMaps()[which].cells;
    for (auto _ : state) W::JPS_PreprocessMap(m, kBig, kBig, "preprocess-bench", false);
    state.counters["table_bytes"] =
        static_cast<double>(std::filesystem::file_size(std::filesystem::path(TableFolder()) / "preprocess-bench"));
}

// Goal bounds run a Dijkstra from every cell, so they are measured at 128x128.
void GoalBounds128(benchmark::State& state) {
    UseBuiltLibrary();
    TableFolder();
    std::vector<uint8_t> m(128 * 128);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) m[x + y * 128] = (x % 32 == 31 || y % 32 == 31) && x % 32 != 15 && y % 32 != 15;
    for (auto _ : state) W::JPS_PreprocessMap(m, 128, 128, "bounds-bench", true);
    state.counters["table_bytes"] =
        static_cast<double>(std::filesystem::file_size(std::filesystem::path(TableFolder()) / "bounds-bench"));
}
BENCHMARK(GoalBounds128)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_CAPTURE(JpsBench, sparse, 0, false)->Name("Jps/sparse")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(JpsBench, sparse, 0, true)->Name("JpsPlus/sparse")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(AStarBench, sparse, 0)->Name("AStar/sparse")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SimplePathfinderBench, sparse, 0)->Name("SimplePathfinder/sparse")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(JpsBench, rooms, 1, false)->Name("Jps/rooms")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(JpsBench, rooms, 1, true)->Name("JpsPlus/rooms")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PreprocessBench, sparse, 0)->Name("JpsPreprocess/sparse")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(AStarBench, rooms, 1)->Name("AStar/rooms")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SimplePathfinderBench, rooms, 1)->Name("SimplePathfinder/rooms")->Unit(benchmark::kMillisecond);

// One crowd step at 1k, 5k and 10k agents spread at a fixed density, one
// thread and parallel.
// With `bruteForce` the neighbour grid has one cell for the whole crowd, so
// every agent scans every other.
uint64_t MakeCrowd(int agents, bool bruteForce = false) {
    const std::array<int32_t, 1> groups{0};
    const float cell = bruteForce ? 1e9f : 5.0f;
    const uint64_t h =
        W::ORCA_SetupWithGroup(groups, 1, 33, 5000, 10, 2000, 2000, 1000, 500, 2000, cell, cell, cell, cell, 0, 0);
    const double side = std::sqrt(agents) * 3;  // about 9 square units each
    std::mt19937 rng(agents);
    std::uniform_real_distribution<double> pos(0, side);
    for (int i = 0; i < agents; ++i) {
        uint64_t cells[5];
        W::ORCA_AddAgent(h, i, i % 4, 0, 1, false, static_cast<int64_t>(pos(rng) * 1000),
                         static_cast<int64_t>(pos(rng) * 1000), 1000, 500, 2000, cells[0], cells[1], cells[2], cells[3],
                         cells[4]);
        W::ORCA_SetAgentGoal(h, i, static_cast<int64_t>(pos(rng) * 1000), static_cast<int64_t>(pos(rng) * 1000));
    }
    return h;
}

void OrcaUpdate(benchmark::State& state) {
    UseBuiltLibrary();
    const uint64_t h = MakeCrowd(static_cast<int>(state.range(0)), state.range(2) != 0);
    const bool single = state.range(1) != 0;
    for (auto _ : state) W::ORCA_Update(h, single);
    W::ORCA_Release(h);
}
BENCHMARK(OrcaUpdate)
    ->ArgNames({"agents", "single", "brute"})
    ->ArgsProduct({{1000, 5000, 10000}, {1, 0}, {0}})
    ->Args({1000, 1, 1})
    ->Args({5000, 1, 1})
    ->Unit(benchmark::kMillisecond);

// A circle query beside a scan of the same agents' positions.
void OrcaQueryCircle(benchmark::State& state) {
    UseBuiltLibrary();
    const uint64_t h = MakeCrowd(10000);
    int32_t count = 0;
    for (auto _ : state) benchmark::DoNotOptimize(W::ORCA_QueryAgents_Circle(h, 1, 150000, 150000, 20000, false, count));
    state.counters["found"] = count;
    W::ORCA_Release(h);
}
BENCHMARK(OrcaQueryCircle)->Unit(benchmark::kMicrosecond);

void BruteForceCircleScan(benchmark::State& state) {
    std::mt19937 rng(10000);
    const double side = std::sqrt(10000) * 3;
    std::uniform_real_distribution<double> pos(0, side);
    std::vector<std::pair<double, double>> points(10000);
    for (auto& p : points) {
        p = {pos(rng), pos(rng)};
        pos(rng);
        pos(rng);
    }
    std::vector<int64_t> out;
    for (auto _ : state) {
        out.clear();
        for (std::size_t i = 0; i < points.size(); ++i) {
            const double dx = points[i].first - 150, dy = points[i].second - 150;
            if (i % 4 == 1 && dx * dx + dy * dy <= 400) out.push_back(static_cast<int64_t>(i));
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["found"] = static_cast<double>(out.size());
}
BENCHMARK(BruteForceCircleScan)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
