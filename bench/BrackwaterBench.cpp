// The native library's stopwatch through the bindings beside a direct
// clock read, a flow field beside a plain Dijkstra of the same moves, the
// grid searches beside a textbook A*, and crowd steps.

#include "gameplay/brackwater/NativeLibrary.h"
#include "gameplay/brackwater/W.h"
#include "gameplay/pathfinding/SimplePathfinder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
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

// The static's initializer runs once per process, so the path is set on the first call and later
// calls do nothing. Benches that go through W call this before their first binding call.
void UseBuiltLibrary() {
    static const bool once = [] {
        BrackwaterPlugins::NativeLibrary::Instance().SetPath(CORVEL_BRACKWATER_LIBRARY);
        return true;
    }();
    (void)once;
}

// Ten million reads per pass turn the reported milliseconds into nanoseconds per read when divided
// by ten: 200 ms is 20 ns a read.
constexpr int kClockReads = 10'000'000;

void TimerThroughBinding(benchmark::State& state) {
    UseBuiltLibrary();
    for (auto _ : state) {
        uint64_t sum = 0;
        for (int i = 0; i < kClockReads; ++i) sum += W::TIMER_GetTime_100ns();
        // Without a use of the sum the compiler could drop work whose result nobody reads. The sum
        // may wrap, which is well defined for unsigned values and does not matter here.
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
            // Converts to 100 ns ticks, the unit the binding's name gives: 2 s and 350 ns become
            // 20,000,000 + 3 = 20,000,003.
            sum += static_cast<uint64_t>(ts.tv_sec) * 10'000'000 + static_cast<uint64_t>(ts.tv_nsec) / 100;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(TimerDirectClockGettime)->Unit(benchmark::kMillisecond);

constexpr int kSide = 512;

// Built once from a fixed seed and shared, so the flow field and the Dijkstra work on identical
// cells. 1 is a wall, 0 is free, and about a fifth of the cells are walls.
const std::vector<uint8_t>& FieldMap() {
    static const std::vector<uint8_t> map = [] {
        std::mt19937 rng(512);
        std::bernoulli_distribution wall(0.2);
        std::vector<uint8_t> cells(kSide * kSide);
        for (auto& c : cells) c = wall(rng) ? 1 : 0;
        // The centre, cell 256 + 256 * 512 = 131328, is the destination of both searches and has
        // to be open whatever the random draw put there.
        cells[kSide / 2 + kSide / 2 * kSide] = 0;
        return cells;
    }();
    return map;
}

// Creation, one value lookup and destruction are all inside the timed pass. Each handle is given
// back before the next is made, so fields do not pile up over the passes.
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
    // The bounds tests come before the lookup, so a neighbour outside the map counts as blocked
    // instead of indexing past the vector.
    auto free = [&](int x, int y) { return x >= 0 && y >= 0 && x < kSide && y < kSide && map[x + y * kSide] == 0; };
    for (auto _ : state) {
        // Allocated and filled inside the timed pass, since a fresh field has to be produced each
        // time. INT64_MAX marks a cell not reached yet.
        std::vector<int64_t> dist(map.size(), INT64_MAX);
        using E = std::pair<int64_t, int>;
        // std::greater turns the default max-heap into a min-heap. Pairs compare by distance first
        // and by cell index on a tie.
        std::priority_queue<E, std::vector<E>, std::greater<>> open;
        const int dest = kSide / 2 + kSide / 2 * kSide;
        // The search runs outward from the destination. Moves cost the same in both directions and
        // obey the same corner rule, so one run yields the cost from every reachable cell to it.
        dist[dest] = 0;
        open.emplace(0, dest);
        while (!open.empty()) {
            auto [d, c] = open.top();
            open.pop();
            // The queue has no decrease-key: a cell reached more cheaply is pushed again. The
            // older entry then carries a distance above dist[c] and is dropped here, so a cell is
            // not expanded twice for one distance.
            if (d != dist[c]) continue;
            const int x = c % kSide, y = c / kSide;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    // The bitwise or is zero only when both offsets are zero, which is the cell
                    // itself; -1 | 1 is still nonzero.
                    if ((dx | dy) == 0 || !free(x + dx, y + dy)) continue;
                    // A diagonal step needs both cells beside it free, so a route cannot cut a
                    // wall's corner or slip between two walls that touch diagonally.
                    if (dx != 0 && dy != 0 && !(free(x + dx, y) && free(x, y + dy))) continue;
                    const int n = c + dx + dy * kSide;
                    // Costs are integers, 10000 for a straight step and 14142 for a diagonal one
                    // (10000 times the square root of two, truncated), so sums compare exactly
                    // with no rounding drift.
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

// Jump-point search on 1024x1024 maps beside a textbook A* of the same
// moves, costs and heuristic; the costs must agree.
constexpr int kBig = 1024;

// The name doubles as the key under which JpsBench stores and reopens the preprocessed table, so
// it has to differ between maps.
struct BigMap {
    const char* name;
    std::vector<uint8_t> cells;
};

bool FreeCell(const std::vector<uint8_t>& m, int x, int y) {
    return x >= 0 && y >= 0 && x < kBig && y < kBig && m[x + y * kBig] == 0;
}

// A maze of 64 x 64 rooms of 16 cells, its corridors 14 cells wide.
std::vector<uint8_t> WideMaze() {
    // 1024 / 16 = 64 rooms a side. Everything starts as wall, and a depth-first walk carves each
    // room when it is first reached. Each room is joined to the one it was reached from, so the
    // rooms form a tree with a single room-to-room route between any two.
    constexpr int kRooms = kBig / 16;
    std::vector<uint8_t> cells(kBig * kBig, 1);
    std::vector<bool> seen(kRooms * kRooms);
    std::mt19937 rng(16);
    // The upper bounds are exclusive: carve(1, 1, 15, 15) opens cells 1 to 14 and leaves a
    // one-cell wall on each side of the 16-cell block.
    auto carve = [&](int x0, int y0, int x1, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) cells[x + y * kBig] = 0;
    };
    std::vector<int> stack{0};
    seen[0] = true;
    carve(1, 1, 15, 15);
    while (!stack.empty()) {
        const int room = stack.back();
        const int rx = room % kRooms, ry = room / kRooms;
        std::vector<int> next;
        for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
            const int nx = rx + dx, ny = ry + dy;
            if (nx >= 0 && ny >= 0 && nx < kRooms && ny < kRooms && !seen[nx + ny * kRooms]) next.push_back(nx + ny * kRooms);
        }
        // A room with no unseen neighbour is a dead end. Popping it returns to the room before it,
        // and the stack runs empty only after every room has been seen.
        if (next.empty()) {
            stack.pop_back();
            continue;
        }
        const int to = next[rng() % next.size()];
        seen[to] = true;
        const int tx = to % kRooms, ty = to / kRooms;
        carve(tx * 16 + 1, ty * 16 + 1, tx * 16 + 15, ty * 16 + 15);
        // Opens the rectangle spanning both rooms, including the two-cell wall between them. For
        // rooms 2 and 3 of the top row that is x 33 to 62, which removes the wall at 47 and 48.
        carve(std::min(rx, tx) * 16 + 1, std::min(ry, ty) * 16 + 1, std::max(rx, tx) * 16 + 15,
              std::max(ry, ty) * 16 + 15);
        stack.push_back(to);
    }
    return cells;
}

// The position in this vector is the `which` of the benches below: 0 sparse, 1 rooms, 2 maze.
// Reordering the maps means changing the registrations too. The static lives on, so the references
// benches take into it stay valid.
const std::vector<BigMap>& BigMaps() {
    static const std::vector<BigMap> maps = [] {
        std::vector<BigMap> out;
        std::mt19937 rng(1024);
        std::vector<uint8_t> sparse(kBig * kBig);
        for (auto& c : sparse) c = rng() % 100 < 5 ? 1 : 0;
        out.push_back({"sparse", sparse});
        // Walls run along each 32nd row and column, at offset 31, leaving 31 x 31 interiors.
        // Offsets 12 to 16 stay open, which gives each wall a door five cells wide.
        std::vector<uint8_t> rooms(kBig * kBig);
        for (int y = 0; y < kBig; ++y)
            for (int x = 0; x < kBig; ++x)
                if ((x % 32 == 31 || y % 32 == 31) && (x % 32 < 12 || x % 32 > 16) && (y % 32 < 12 || y % 32 > 16))
                    rooms[x + y * kBig] = 1;
        out.push_back({"rooms", rooms});
        out.push_back({"maze", WideMaze()});
        return out;
    }();
    return maps;
}

// 16 bits are enough, as coordinates stay below 1024.
struct Query {
    int16_t sx, sy, gx, gy;
};

// Each timed pass takes the next kBatch of kPool queries, so no search
// meets the same query twice in a row.
constexpr std::size_t kPool = 64;
// 16 divides 64, so four passes go through the pool once and the fifth starts over.
constexpr std::size_t kBatch = 16;

// The fixed seed gives the same queries for the same map, so the searches compared on it answer
// the same questions. Draws with a blocked end are thrown away, so the map needs at least one free
// cell or the loop does not end. Free ends do not promise a route between them.
std::vector<Query> Queries(const std::vector<uint8_t>& m) {
    std::mt19937 rng(7);
    std::vector<Query> q;
    while (q.size() < kPool) {
        Query c{static_cast<int16_t>(rng() % kBig), static_cast<int16_t>(rng() % kBig),
                static_cast<int16_t>(rng() % kBig), static_cast<int16_t>(rng() % kBig)};
        if (FreeCell(m, c.sx, c.sy) && FreeCell(m, c.gx, c.gy)) q.push_back(c);
    }
    return q;
}

// `at` belongs to the caller and carries the position from pass to pass: at 48 the batch is
// queries 48 to 63, and `at` wraps to 0.
template <typename Body>
void NextBatch(const std::vector<Query>& pool, std::size_t& at, Body&& body) {
    for (std::size_t i = 0; i < kBatch; ++i) body(pool[(at + i) % pool.size()]);
    at = (at + kBatch) % pool.size();
}

// The cost of the shortest route on open ground: diagonal steps for the shorter offset, straight
// ones for the rest. Offsets (5, 3) give 10000 * 2 + 14142 * 3 = 62426. Walls can only lengthen a
// route, so as a heuristic this does not overestimate, and the first time a cell is popped its
// cost is final.
int64_t Octile(int64_t dx, int64_t dy) {
    dx = std::abs(dx);
    dy = std::abs(dy);
    return 10000 * (std::max(dx, dy) - std::min(dx, dy)) + 14142 * std::min(dx, dy);
}

// The reference: a textbook A* with a binary min-heap of cells keyed by F,
// updated in place on a cheaper route, closed cells never reopened, and
// only the cells a search touched reset before the next.
class TextbookAStar {
public:
    // The map is held by reference and has to outlive the search. The million-odd cell records are
    // allocated once here, so repeated searches do not pay for them.
    explicit TextbookAStar(const std::vector<uint8_t>& m) : mMap(m), mCells(m.size()) {}

    // Returns the cost of the cheapest route, or -1 when there is none. `expansions` is added to
    // and not reset, so the caller zeroes it.
    int64_t Cost(const Query& q, int64_t& expansions) {
        // The reset is done on entry because a search returns as soon as it pops the goal, leaving
        // other cells marked and still in the heap.
        for (int c : mTouched) mCells[c] = Cell{};
        mTouched.clear();
        mHeap.clear();
        const int start = q.sx + q.sy * kBig, goal = q.gx + q.gy * kBig;
        Open(start, 0, Octile(q.gx - q.sx, q.gy - q.sy));
        while (!mHeap.empty()) {
            const int c = Pop();
            // The test is made on popping, not on first sight: only then is no cheaper route to
            // the goal still open. A start equal to the goal returns 0 without an expansion.
            if (c == goal) return mCells[c].g;
            ++expansions;
            mCells[c].closed = true;
            const int x = c % kBig, y = c / kBig;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    if ((dx | dy) == 0 || !FreeCell(mMap, x + dx, y + dy)) continue;
                    if (dx != 0 && dy != 0 && !(FreeCell(mMap, x + dx, y) && FreeCell(mMap, x, y + dy))) continue;
                    const int n = c + dx + dy * kBig;
                    if (mCells[n].closed) continue;
                    const int64_t g = mCells[c].g + (dx != 0 && dy != 0 ? 14142 : 10000);
                    // Closed cells were skipped above, so a negative heap position here means a
                    // cell that has not been opened yet.
                    if (mCells[n].heap < 0) {
                        if (mCells[n].g != kUnseen) continue;
                        Open(n, g, Octile(q.gx - x - dx, q.gy - y - dy));
                    } else if (g < mCells[n].g) {
                        // The heuristic part of f does not change, so f drops by as much as g:
                        // from 34142 to 28284 both fall by 5858. A smaller key can only move
                        // toward the root, so Up alone restores the heap.
                        mCells[n].f -= mCells[n].g - g;
                        mCells[n].g = g;
                        Up(mCells[n].heap);
                    }
                }
        }
        return -1;
    }

private:
    static constexpr int64_t kUnseen = INT64_MAX;
    // The defaults describe a cell no search has seen, which is why assigning Cell{} resets it.
    // `heap` is the cell's position in mHeap, or -1 when it is not in it.
    struct Cell {
        int64_t g = kUnseen, f = 0;
        int heap = -1;
        bool closed = false;
    };

    // Records the cell in mTouched, which is what gets it reset before the next search; a cell
    // opened without that would keep its old cost. The entry starts as the last leaf and rises
    // from there.
    void Open(int c, int64_t g, int64_t h) {
        mTouched.push_back(c);
        mCells[c].g = g;
        mCells[c].f = g + h;
        mCells[c].heap = static_cast<int>(mHeap.size());
        mHeap.push_back(c);
        Up(mCells[c].heap);
    }
    // Keeps the two sides in step: mHeap[mCells[c].heap] == c. Lowering a key in place relies on
    // it to find the entry.
    void Place(int at, int c) {
        mHeap[at] = c;
        mCells[c].heap = at;
    }
    // Carries the cell upward and pulls larger parents down into the gap, writing the cell itself
    // once at the end. From position 5 the parents are 2 and then 0. Equal keys do not swap.
    void Up(int at) {
        const int c = mHeap[at];
        while (at > 0 && mCells[mHeap[(at - 1) / 2]].f > mCells[c].f) {
            Place(at, mHeap[(at - 1) / 2]);
            at = (at - 1) / 2;
        }
        Place(at, c);
    }
    // Needs a heap that is not empty. The last leaf fills the gap at the root and sinks until no
    // child has a smaller key.
    int Pop() {
        const int top = mHeap[0];
        mCells[top].heap = -1;
        const int last = mHeap.back();
        mHeap.pop_back();
        // When the removed root was the sole entry, `last` is that same cell. Placing it again
        // would undo the -1 set above.
        if (!mHeap.empty()) {
            int at = 0;
            const int size = static_cast<int>(mHeap.size());
            for (;;) {
                int child = 2 * at + 1;
                if (child >= size) break;
                // The smaller child moves up; otherwise it would end up below its larger sibling.
                // The bound check covers a node with a single child.
                if (child + 1 < size && mCells[mHeap[child + 1]].f < mCells[mHeap[child]].f) ++child;
                if (mCells[mHeap[child]].f >= mCells[last].f) break;
                Place(at, mHeap[child]);
                at = child;
            }
            Place(at, last);
        }
        return top;
    }

    const std::vector<uint8_t>& mMap;
    std::vector<Cell> mCells;
    std::vector<int> mHeap;
    std::vector<int> mTouched;
};

// Reads a path as a 32-bit count followed by pairs of 16-bit x and y, so point i starts at byte 4
// + 4 * i. A null address gives -1, the value Cost returns for no route, so the two can be
// compared directly. A path that is not null must hold at least one point, since the first is read
// before the count is used.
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
        // Points may be several cells apart; Octile prices a whole straight or diagonal leg at
        // once. (0, 0), (3, 3), (5, 3) gives 42426 + 20000 = 62426.
        cost += Octile(xy[0] - prev[0], xy[1] - prev[1]);
        std::memcpy(prev, xy, sizeof prev);
    }
    return cost;
}

// A data folder of the bench's own for the preprocessed tables.
const std::string& TableFolder() {
    // The process id in the name keeps two runs at the same time from sharing tables. The data
    // folder is set on the first call, so this has to run before a table is written or opened.
    static const std::string folder = [] {
        auto dir = std::filesystem::temp_directory_path() / ("corvel-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        BRACKWATER_SetDataFolder(dir.c_str());
        std::atexit([] { std::filesystem::remove_all(TableFolder()); });
        return dir.string();
    }();
    return folder;
}

// Preprocessing, map creation and the comparison with A* on the whole pool all happen before the
// timed loop, so a wrong cost stops the bench instead of producing a time.
void JpsBench(benchmark::State& state, int which, bool preprocessed) {
    UseBuiltLibrary();
    const auto& m = BigMaps()[which].cells;
    const auto queries = Queries(m);
    if (preprocessed) {
        // Called for its effect of setting the data folder; the returned path is not needed here.
        TableFolder();
        W::JPS_PreprocessMap(m, kBig, kBig, BigMaps()[which].name, false);
    }
    const uint64_t map = W::JPS_CreateMap(m, kBig, kBig, preprocessed ? BigMaps()[which].name : "");
    if (map == 0) {
        state.SkipWithError("map not created");
        return;
    }
    std::vector<int64_t> expected;
    TextbookAStar reference(m);
    for (const auto& q : queries) {
        int64_t ignored = 0;
        expected.push_back(reference.Cost(q, ignored));
    }
    for (std::size_t i = 0; i < queries.size(); ++i) {
        // The path is the library's memory: its cost has to be read before the release, and each
        // path found needs its own release.
        const uintptr_t p = W::JPS_FindFullPath(map, queries[i].sx, queries[i].sy, queries[i].gx, queries[i].gy);
        const int64_t cost = PathCost(p);
        W::JPS_FindPathFull_Release(p);
        if (cost != expected[i]) {
            state.SkipWithError("jump-point search and A* disagree on a cost");
            W::JPS_DeleteMap(map);
            return;
        }
    }
    std::size_t at = 0;
    for (auto _ : state)
        NextBatch(queries, at, [&](const Query& q) {
            // The release is part of the timed work, as a caller has to pay for it with each path.
            W::JPS_FindPathFull_Release(W::JPS_FindFullPath(map, q.sx, q.sy, q.gx, q.gy));
        });
    state.counters["queries"] = static_cast<double>(kBatch);
    W::JPS_DeleteMap(map);
}

void AStarBench(benchmark::State& state, int which) {
    const auto& m = BigMaps()[which].cells;
    const auto queries = Queries(m);
    // One instance serves all passes, so a pass pays for resetting the cells the previous search
    // touched but not for allocating the whole table.
    TextbookAStar reference(m);
    int64_t expansions = 0;
    std::size_t at = 0;
    for (auto _ : state) {
        expansions = 0;
        NextBatch(queries, at, [&](const Query& q) { benchmark::DoNotOptimize(reference.Cost(q, expansions)); });
    }
    state.counters["queries"] = static_cast<double>(kBatch);
}

// The managed grid path finder on the same maps and queries, no corner cut.
void SimplePathfinderBench(benchmark::State& state, int which) {
    const auto& m = BigMaps()[which].cells;
    const auto queries = Queries(m);
    // The finder takes true for walkable, the reverse of the map's 1 for a wall. A plain bool
    // array is used because std::vector<bool> packs its bits and cannot be viewed as bools. It is
    // declared before the finder and so outlives it.
    const auto flags = std::make_unique<bool[]>(m.size());
    for (std::size_t i = 0; i < m.size(); ++i) flags[i] = m[i] == 0;
    EngineFramework::PathFinding::SimplePathfinder finder(kBig, kBig, {}, {flags.get(), m.size()}, false);
    finder.SetDiagonalNoCheck(false);
    // Queries name cells while the finder takes points, so each end is moved to its cell's centre:
    // cell (3, 7) becomes (3.5, 7.5).
    auto ends = [](const Query& q) {
        return std::pair{::Engine::Vector2{q.sx + 0.5f, q.sy + 0.5f}, ::Engine::Vector2{q.gx + 0.5f, q.gy + 0.5f}};
    };
    TextbookAStar reference(m);
    for (const auto& q : queries) {
        int64_t ignored = 0;
        const int64_t expected = reference.Cost(q, ignored);
        const auto [from, to] = ends(q);
        const auto path = finder.FindPath(from, to);
        // Differences between path points are rounded to whole cells before pricing, so the sum is
        // the same kind of integer cost as the reference's.
        int64_t cost = 0;
        for (std::size_t i = 1; i < path.size(); ++i)
            cost += Octile(std::lround(path[i].x - path[i - 1].x), std::lround(path[i].y - path[i - 1].y));
        // An empty path fails the check even where A* finds no route either, so every query of the
        // pool needs one.
        if (path.empty() || cost != expected) {
            state.SkipWithError("the path finder and A* disagree on a cost");
            return;
        }
    }
    std::size_t at = 0;
    for (auto _ : state)
        NextBatch(queries, at, [&](const Query& q) {
            const auto [from, to] = ends(q);
            benchmark::DoNotOptimize(finder.FindPath(from, to).size());
        });
    state.counters["queries"] = static_cast<double>(kBatch);
}

void PreprocessBench(benchmark::State& state, int which) {
    UseBuiltLibrary();
    TableFolder();
    const auto& m = BigMaps()[which].cells;
    // Each pass writes the same table name, so the size read afterwards is that of one table,
    // however many passes ran.
    for (auto _ : state) W::JPS_PreprocessMap(m, kBig, kBig, "preprocess-bench", false);
    state.counters["table_bytes"] =
        static_cast<double>(std::filesystem::file_size(std::filesystem::path(TableFolder()) / "preprocess-bench"));
}

// Goal bounds run a Dijkstra from every cell, so they are measured at 128x128.
void GoalBounds128(benchmark::State& state) {
    UseBuiltLibrary();
    TableFolder();
    // Four by four rooms with walls at offset 31 and doors one cell wide at offset 15.
    std::vector<uint8_t> m(128 * 128);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) m[x + y * 128] = (x % 32 == 31 || y % 32 == 31) && x % 32 != 15 && y % 32 != 15;
    for (auto _ : state) W::JPS_PreprocessMap(m, 128, 128, "bounds-bench", true);
    state.counters["table_bytes"] =
        static_cast<double>(std::filesystem::file_size(std::filesystem::path(TableFolder()) / "bounds-bench"));
}
// Held to one pass, as a search from each of up to 16,384 cells is long enough to time on its own.
BENCHMARK(GoalBounds128)->Unit(benchmark::kMillisecond)->Iterations(1);

// The number is the map's index in BigMaps and the flag asks for the preprocessed table. The
// displayed name is plain text, so it has to be kept in line with both by hand.
BENCHMARK_CAPTURE(JpsBench, sparse, 0, false)->Name("Jps/sparse")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(JpsBench, sparse, 0, true)->Name("JpsPlus/sparse")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(AStarBench, sparse, 0)->Name("AStar/sparse")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SimplePathfinderBench, sparse, 0)->Name("SimplePathfinder/sparse")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(JpsBench, rooms, 1, false)->Name("Jps/rooms")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(JpsBench, rooms, 1, true)->Name("JpsPlus/rooms")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PreprocessBench, sparse, 0)->Name("JpsPreprocess/sparse")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(AStarBench, rooms, 1)->Name("AStar/rooms")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SimplePathfinderBench, rooms, 1)->Name("SimplePathfinder/rooms")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(JpsBench, maze, 2, false)->Name("Jps/maze")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(JpsBench, maze, 2, true)->Name("JpsPlus/maze")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(AStarBench, maze, 2)->Name("AStar/maze")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SimplePathfinderBench, maze, 2)->Name("SimplePathfinder/maze")->Unit(benchmark::kMillisecond);

// One crowd step at 1k, 5k and 10k agents spread at a fixed density, one
// thread and parallel.
// With `bruteForce` the neighbour grid has one cell for the whole crowd, so
// every agent scans every other.
// `cell` is the tight cell asked for, in world units.
uint64_t MakeCrowd(int agents, bool bruteForce = false, float cell = 5.0f) {
    // Agents are dealt to the four groups in turn, agent i to group i % 4. BruteForceCircleScan
    // relies on this to pick the same group.
    const std::array<int32_t, 4> groups{0, 1, 2, 3};
    if (bruteForce) cell = 1e9f;
    const uint64_t h =
        W::ORCA_SetupWithGroup(groups, 4, 33, 5000, 10, 2000, 2000, 1000, 500, 2000, cell, cell, cell, cell, 0, 0);
    const double side = std::sqrt(agents) * 3;  // about 9 square units each
    // Seeded with the crowd's size, so each size gives the same crowd every time, whatever cell or
    // thread setting is being compared.
    std::mt19937 rng(agents);
    std::uniform_real_distribution<double> pos(0, side);
    for (int i = 0; i < agents; ++i) {
        uint64_t cells[5];
        // Positions are handed over in thousandths of a world unit: 12.5 becomes 12500. The cell
        // sizes in the setup call stay in plain units.
        W::ORCA_AddAgent(h, i, i % 4, 0, 1, false, static_cast<int64_t>(pos(rng) * 1000),
                         static_cast<int64_t>(pos(rng) * 1000), 1000, 500, 2000, cells[0], cells[1], cells[2], cells[3],
                         cells[4]);
        W::ORCA_SetAgentGoal(h, i, static_cast<int64_t>(pos(rng) * 1000), static_cast<int64_t>(pos(rng) * 1000));
    }
    return h;
}

// Benchmark arguments are integers, so the cell comes in hundredths: 500 is 5.0 and 25 is 0.25.
// With the brute flag set MakeCrowd replaces it. One crowd serves all passes, so its state carries
// over from step to step.
void OrcaUpdate(benchmark::State& state) {
    UseBuiltLibrary();
    const float cell = static_cast<float>(state.range(3)) / 100.0f;
    const uint64_t h = MakeCrowd(static_cast<int>(state.range(0)), state.range(2) != 0, cell);
    const bool single = state.range(1) != 0;
    for (auto _ : state) W::ORCA_Update(h, single);
    W::ORCA_Release(h);
}
// The product gives six rows, three sizes by single or parallel. The added rows run the
// single-cell grid at the two smaller sizes, where the quadratic scan stays affordable, and 10,000
// agents with a coarser and a much finer cell.
BENCHMARK(OrcaUpdate)
    ->ArgNames({"agents", "single", "brute", "cell_cu"})
    ->ArgsProduct({{1000, 5000, 10000}, {1, 0}, {0}, {500}})
    ->Args({1000, 1, 1, 500})
    ->Args({5000, 1, 1, 500})
    ->Args({10000, 1, 0, 1000})
    ->Args({10000, 1, 0, 25})
    ->Unit(benchmark::kMillisecond);

// Deleting every agent of a crowd, in a shuffled order.
void OrcaDeleteAll(benchmark::State& state) {
    UseBuiltLibrary();
    const int agents = static_cast<int>(state.range(0));
    std::vector<int32_t> order(agents);
    for (int i = 0; i < agents; ++i) order[i] = i;
    // The fixed seed repeats the same order each time. The ids are 0 to agents - 1, as MakeCrowd
    // hands them out.
    std::shuffle(order.begin(), order.end(), std::mt19937(3));
    for (auto _ : state) {
        // Deleting uses up the crowd, so each pass needs a new one; building and releasing it are
        // kept off the clock.
        state.PauseTiming();
        const uint64_t h = MakeCrowd(agents);
        state.ResumeTiming();
        for (int32_t idx : order) W::ORCA_DelAgent(h, idx);
        state.PauseTiming();
        W::ORCA_Release(h);
        state.ResumeTiming();
    }
}
BENCHMARK(OrcaDeleteAll)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

// A circle query beside a scan of the same agents' positions.
void OrcaQueryCircle(benchmark::State& state) {
    // Asks for group 1 within 20 units of (150, 150), the middle of the 300 x 300 square that
    // 10,000 agents are spread over. A quarter of the agents at one per 9 square units makes about
    // 35 hits.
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
        // Drops the two draws MakeCrowd spends on each agent's goal; without this the points would
        // drift from the crowd's positions after the first. Whether x or y is drawn first does not
        // change the count, as the circle's centre has equal coordinates.
        pos(rng);
        pos(rng);
    }
    std::vector<int64_t> out;
    for (auto _ : state) {
        // Clearing keeps the capacity, so passes after the first do not allocate.
        out.clear();
        for (std::size_t i = 0; i < points.size(); ++i) {
            const double dx = points[i].first - 150, dy = points[i].second - 150;
            // Index modulo 4 stands in for the group, and 400 is the radius of 20 squared, which
            // avoids a square root.
            if (i % 4 == 1 && dx * dx + dy * dy <= 400) out.push_back(static_cast<int64_t>(i));
        }
        benchmark::DoNotOptimize(out.data());
    }
    // Printed so that it can be held against the count OrcaQueryCircle reports for the same
    // circle.
    state.counters["found"] = static_cast<double>(out.size());
}
BENCHMARK(BruteForceCircleScan)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
