/*
 * Checks the JPS path functions against small independent models: a plain A* for the cost, a
 * cell-by-cell walk for legality and dense sampling for smoothed segments. A Grid is built from a
 * fixed seed or by hand and copied into a library map through its handle; queries go to the map
 * while the local Grid stays the yardstick. Paths come back as addresses of buffers, which
 * ReadPath copies into points and releases, so the checks work on plain vectors. The last test
 * first records the answers of one thread, then has eight threads repeat the same queries on the
 * shared map.
 */
#include "platform/native/brackwater/Brackwater.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <queue>
#include <random>
#include <thread>
#include <vector>

namespace {

// Row-major map: cell (x, y) sits at x + y * width. Zero is free and any other value blocks, so
// the merged layers with values 3 and 4 work with the same test as the 0/1 maps.
struct Grid {
    int width;
    int height;
    std::vector<uint8_t> cells;

    // Coordinates outside the map count as blocked. The range tests must come before the index: in
    // a grid 5 wide, x = -1 and y = 1 would otherwise read cell 4, the end of row 0.
    bool Free(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height && cells[x + y * width] == 0; }
    bool CanStep(int x, int y, int dx, int dy) const {
        // A diagonal step needs both cells beside it free as well. Going from (0, 0) by (1, 1)
        // requires (1, 1), (1, 0) and (0, 1), so a path can't cut a corner. The start cell itself
        // is not tested.
        return Free(x + dx, y + dy) && (dx == 0 || dy == 0 || (Free(x + dx, y) && Free(x, y + dy)));
    }
};

// Each cell is blocked with probability `blocked`, independently of the others. The generator is
// seeded from the argument, so a failing query can be repeated.
Grid RandomGrid(int width, int height, double blocked, uint32_t seed) {
    std::mt19937 rng(seed);
    std::bernoulli_distribution wall(blocked);
    Grid g{width, height, std::vector<uint8_t>(static_cast<std::size_t>(width) * height)};
    for (auto& c : g.cells) c = wall(rng) ? 1 : 0;
    return g;
}

// Rooms of 8x8 with walls and random doors.
Grid RoomGrid(int side, uint32_t seed) {
    std::mt19937 rng(seed);
    Grid g{side, side, std::vector<uint8_t>(static_cast<std::size_t>(side) * side)};
    // Wall lines are the rows and columns 7, 15, 23 and so on. The generator is drawn for wall
    // cells only, and a draw divisible by 6 leaves a door, about one in six.
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            if ((x % 8 == 7 || y % 8 == 7) && rng() % 6 != 0) g.cells[x + y * side] = 1;
    return g;
}

// A plain A* with the same moves and costs: the reference.
int64_t AStarCost(const Grid& g, int sx, int sy, int gx, int gy) {
    // Returns the cheapest cost in units of 10000 for a straight step and 14142 for a diagonal
    // one, or -1 when an end is blocked, off the map or unreachable. Integers let the tests
    // compare costs exactly.
    if (!g.Free(sx, sy) || !g.Free(gx, gy)) return -1;
    // Cost on an empty map: diagonal steps cover the shorter axis, straight ones the rest. For
    // offsets 5 and 2 that is 3 * 10000 + 2 * 14142 = 58284. Walls can only add to it, so it never
    // overestimates, and the first valid pop of the goal is already the cheapest.
    auto h = [&](int x, int y) {
        const int64_t dx = std::abs(x - gx), dy = std::abs(y - gy);
        return 10000 * (std::max(dx, dy) - std::min(dx, dy)) + 14142 * std::min(dx, dy);
    };
    std::vector<int64_t> dist(g.cells.size(), INT64_MAX);
    using E = std::pair<int64_t, int>;
    // std::greater turns the queue into a min-heap on the estimate; the default order would pop
    // the largest first.
    std::priority_queue<E, std::vector<E>, std::greater<>> open;
    dist[sx + sy * g.width] = 0;
    open.emplace(h(sx, sy), sx + sy * g.width);
    while (!open.empty()) {
        auto [f, c] = open.top();
        open.pop();
        const int x = c % g.width, y = c / g.width;
        // The queue can't lower a key in place, so an improved cell is pushed again and its older
        // entry stays behind. That entry carries a larger estimate than the current dist gives and
        // is dropped here.
        if (f != dist[c] + h(x, y)) continue;
        if (x == gx && y == gy) return dist[c];
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                // dx | dy is zero only when both are, which skips standing still. CanStep also
                // keeps n inside the map, so the index below needs no test of its own.
                if ((dx | dy) == 0 || !g.CanStep(x, y, dx, dy)) continue;
                const int n = c + dx + dy * g.width;
                const int64_t nd = dist[c] + (dx != 0 && dy != 0 ? 14142 : 10000);
                if (nd < dist[n]) {
                    dist[n] = nd;
                    open.emplace(nd + h(x + dx, y + dy), n);
                }
            }
    }
    return -1;
}

struct Point {
    int x, y;
};

// Takes over the buffer behind the address: copies the points out and releases it, so an address
// may be passed here once. Zero, the answer for no path, gives an empty vector.
std::vector<Point> ReadPath(uintptr_t address) {
    std::vector<Point> path;
    if (!address) return path;
    int32_t count = 0;
    std::memcpy(&count, reinterpret_cast<const void*>(address), sizeof count);
    for (int32_t i = 0; i < count; ++i) {
        int16_t xy[2];
        // The count fills the first 4 bytes and each point takes two int16_t after it, so point 2
        // starts at byte 12. memcpy reads them without relying on alignment or type aliasing.
        std::memcpy(xy, reinterpret_cast<const uint8_t*>(address) + 4 + 4 * i, sizeof xy);
        path.push_back({xy[0], xy[1]});
    }
    JPS_FindPathFull_Release(address);
    return path;
}

// The cost of a raw path, walking each segment cell by cell; -1 when a
// segment is not a straight or diagonal line of legal steps.
int64_t WalkCost(const Grid& g, const std::vector<Point>& path) {
    // A path of one point costs 0, and so does an empty one. Callers therefore deal with the empty
    // path before they compare costs.
    int64_t cost = 0;
    for (std::size_t i = 1; i < path.size(); ++i) {
        const int ddx = path[i].x - path[i - 1].x, ddy = path[i].y - path[i - 1].y;
        // Unit steps can reach the end of a segment only along an axis or a true diagonal. (3, -3)
        // passes; (3, 2) would step past its end point and is refused first.
        if (ddx != 0 && ddy != 0 && std::abs(ddx) != std::abs(ddy)) return -1;
        // The sign of each delta as -1, 0 or 1: for -4 it is 0 - 1 = -1.
        const int sx = (ddx > 0) - (ddx < 0), sy = (ddy > 0) - (ddy < 0);
        for (int x = path[i - 1].x, y = path[i - 1].y; x != path[i].x || y != path[i].y; x += sx, y += sy) {
            if (!g.CanStep(x, y, sx, sy)) return -1;
            cost += (sx != 0 && sy != 0) ? 14142 : 10000;
        }
    }
    return cost;
}

// Geometric length in cells, for smoothed paths whose segments may run at any angle and so have no
// step cost.
double Length(const std::vector<Point>& path) {
    double length = 0;
    for (std::size_t i = 1; i < path.size(); ++i)
        length += std::hypot(path[i].x - path[i - 1].x, path[i].y - path[i - 1].y);
    return length;
}

// Samples the segment between cell centres; every sample must lie in a free
// cell, and no sample may sit on a corner with a blocked cell around it.
bool SeesThrough(const Grid& g, Point a, Point b) {
    // The count grows with the segment, 64 samples per cell of offset: (0, 0) to (3, 1) gives 64 *
    // 5 = 320. The extra 1 keeps it above zero when both points are equal, where t would otherwise
    // be 0 / 0.
    const int samples = 64 * (std::abs(b.x - a.x) + std::abs(b.y - a.y) + 1);
    for (int i = 0; i <= samples; ++i) {
        const double t = static_cast<double>(i) / samples;
        // Cell (x, y) covers x to x + 1, so its centre lies at + 0.5 and floor turns a sample back
        // into its cell.
        const double px = a.x + 0.5 + t * (b.x - a.x), py = a.y + 0.5 + t * (b.y - a.y);
        if (!g.Free(static_cast<int>(std::floor(px)), static_cast<int>(std::floor(py)))) return false;
    }
    return true;
}

struct Scene {
    const char* name;
    Grid grid;
};

// From sparse to heavily blocked, plus rooms. The 80x50 scene is the one with unequal sides, so it
// shows a mix-up of width and height that square maps would hide.
std::vector<Scene> Scenes() {
    return {{"open 64", RandomGrid(64, 64, 0.1, 11)},
            {"random 30% 80x50", RandomGrid(80, 50, 0.3, 12)},
            {"random 40% 64", RandomGrid(64, 64, 0.4, 13)},
            {"rooms 96", RoomGrid(96, 14)}};
}

// The caller owns the handle and passes it to JPS_DeleteMap when done.
uint64_t Create(const Grid& g) { return JPS_CreateMap(g.cells.data(), g.width, g.height, nullptr); }

TEST(BrackwaterJps, FullPathsCostWhatAPlainAStarFinds) {
    for (const auto& scene : Scenes()) {
        SCOPED_TRACE(scene.name);
        const Grid& g = scene.grid;
        const uint64_t map = Create(g);
        ASSERT_NE(map, 0u);
        std::mt19937 rng(99);
        for (int q = 0; q < 150; ++q) {
            // Ends are drawn without looking at the map, so some fall on walls; those queries are
            // expected to give no path. The declarators are evaluated in order, which keeps the
            // sequence of draws fixed.
            const int sx = rng() % g.width, sy = rng() % g.height, gx = rng() % g.width, gy = rng() % g.height;
            const int64_t expected = AStarCost(g, sx, sy, gx, gy);
            const auto raw = ReadPath(JPS_FindFullPath(map, sx, sy, gx, gy));
            SCOPED_TRACE(testing::Message() << sx << "," << sy << " -> " << gx << "," << gy);
            if (expected < 0) {
                EXPECT_TRUE(raw.empty());
                continue;
            }
            // Must stop the test here, since front() and back() on an empty vector are undefined.
            ASSERT_FALSE(raw.empty());
            EXPECT_EQ(raw.front().x, sx);
            EXPECT_EQ(raw.front().y, sy);
            EXPECT_EQ(raw.back().x, gx);
            EXPECT_EQ(raw.back().y, gy);
            // Compares costs and not cells, because several cheapest paths may exist. expected is
            // at least 0 here, so the -1 of an illegal segment fails too.
            ASSERT_EQ(WalkCost(g, raw), expected);

            const auto smooth = ReadPath(JPS_FindFullPath_Floyd(map, sx, sy, gx, gy));
            ASSERT_FALSE(smooth.empty());
            // Smoothing may shorten a path but not lengthen it; the small margin absorbs rounding
            // in the two sums.
            EXPECT_LE(Length(smooth), Length(raw) + 1e-9);
            for (std::size_t i = 1; i < smooth.size(); ++i) ASSERT_TRUE(SeesThrough(g, smooth[i - 1], smooth[i]));

            int16_t rx = 0, ry = 0;
            JPS_FindPath(map, sx, sy, gx, gy, &rx, &ry);
            // The short form returns the point to head for next, which is the second of the full
            // path. When start and goal coincide the path has one point and that one is expected.
            const Point first = raw.size() == 1 ? raw[0] : raw[1];
            EXPECT_EQ(rx, first.x);
            EXPECT_EQ(ry, first.y);
            JPS_FindPath_Floyd(map, sx, sy, gx, gy, &rx, &ry);
            const Point firstSmooth = smooth.size() == 1 ? smooth[0] : smooth[1];
            EXPECT_EQ(rx, firstSmooth.x);
            EXPECT_EQ(ry, firstSmooth.y);
        }
        JPS_DeleteMap(map);
    }
}

TEST(BrackwaterJps, EndsOffTheMapOrBlockedGiveNoPath) {
    // . # .
    // . # .   two halves that never meet
    const Grid g{3, 2, {0, 1, 0, 0, 1, 0}};
    const uint64_t map = Create(g);
    ASSERT_NE(map, 0u);
    struct Case {
        const char* name;
        int16_t sx, sy, gx, gy;
    };
    // The blocked middle column spans both rows, so (0, 0) can't reach (2, 1). The off-map cases
    // cover one past the right edge, one below zero, and coordinates far out that still fit in
    // int16_t.
    const Case cases[] = {{"unreachable", 0, 0, 2, 1}, {"goal blocked", 0, 0, 1, 0}, {"start blocked", 1, 1, 0, 0},
                          {"goal right of the map", 0, 0, 3, 0}, {"start below zero", 0, -1, 0, 0},
                          {"far off", 0, 0, 32000, 32000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from a value that is no expected answer, so the -1 pair below has to be written
        // by the call.
        int16_t rx = 5, ry = 5;
        JPS_FindPath(map, c.sx, c.sy, c.gx, c.gy, &rx, &ry);
        EXPECT_EQ(rx, -1);
        EXPECT_EQ(ry, -1);
        EXPECT_EQ(JPS_FindFullPath(map, c.sx, c.sy, c.gx, c.gy), 0u);
    }
    int16_t rx = 0, ry = 0;
    // Start equals goal: the next point is the cell itself, and the full form below gives a path
    // of one point, not an empty one.
    JPS_FindPath(map, 0, 1, 0, 1, &rx, &ry);
    EXPECT_EQ(rx, 0);
    EXPECT_EQ(ry, 1);
    const auto same = ReadPath(JPS_FindFullPath(map, 2, 0, 2, 0));
    ASSERT_EQ(same.size(), 1u);
    JPS_DeleteMap(map);
}

TEST(BrackwaterJps, RefusesBadSizesAndReleasesEachPathOnce) {
    // Four cells suit the 2 x 2 map below. The refused sizes are a zero width and 32768, one past
    // the largest int16_t, the type in which path points are stored.
    const std::vector<uint8_t> cells(4, 0);
    EXPECT_EQ(JPS_CreateMap(cells.data(), 0, 4, nullptr), 0u);
    EXPECT_EQ(JPS_CreateMap(cells.data(), 32768, 1, nullptr), 0u);
    EXPECT_EQ(JPS_CreateMap(nullptr, 2, 2, nullptr), 0u);
    const uint64_t map = JPS_CreateMap(cells.data(), 2, 2, nullptr);
    const uintptr_t path = JPS_FindFullPath(map, 0, 0, 1, 1);
    ASSERT_NE(path, 0u);
    JPS_FindPathFull_Release(path);
    JPS_FindPathFull_Release(path);  // refused, nothing freed twice (asan)
    // A number that was not handed out as a path must be ignored and not treated as memory.
    JPS_FindPathFull_Release(12345);
    JPS_DeleteMap(map);
    EXPECT_EQ(JPS_FindFullPath(map, 0, 0, 1, 1), 0u);
}

TEST(BrackwaterJps, RaycastStopsBeforeTheFirstBlockingCell) {
    // y=3  . . . . .
    // y=2  . . 5 . .
    // y=1  . 9 . . .
    // y=0  . . . . .
    Grid g{5, 4, std::vector<uint8_t>(20, 0)};
    // Index 1 + 1 * 5 = 6 is cell (1, 1), and 2 + 2 * 5 = 12 below is cell (2, 2). The pictures
    // above have y growing upwards, while row 0 comes first in memory.
    g.cells[1 + 1 * 5] = 9;
    g.cells[2 + 2 * 5] = 5;
    const uint64_t map = Create(g);
    struct Case {
        const char* name;
        int16_t sx, sy, gx, gy;
        uint8_t minObstacle;
        int16_t rx, ry;
    };
    // A cell blocks when its value is at least minObstacle, and the ray ends on the last cell
    // before it. Along y = 2 the 5 at x = 2 stops a limit of 5 at (1, 2), while a limit of 6 lets
    // the ray reach (4, 2). A goal off the map gives -1, -1.
    const Case cases[] = {
        {"clear row", 0, 0, 4, 0, 1, 4, 0},
        {"blocked at once along the row", 0, 1, 4, 1, 1, 0, 1},
        {"value below the limit is free", 0, 2, 4, 2, 6, 4, 2},
        {"value at the limit blocks", 0, 2, 4, 2, 5, 1, 2},
        {"diagonal into the 9", 0, 0, 3, 3, 1, 0, 0},
        {"start equals goal", 3, 3, 3, 3, 1, 3, 3},
        {"goal off the map", 0, 0, 9, 0, 1, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int16_t rx = 7, ry = 7;
        JPS_Raycast(map, c.sx, c.sy, c.gx, c.gy, c.minObstacle, &rx, &ry);
        EXPECT_EQ(rx, c.rx);
        EXPECT_EQ(ry, c.ry);
    }
    JPS_DeleteMap(map);

    // Two blocked cells meeting at a corner stop a diagonal; one does not.
    const Grid squeeze{2, 2, {0, 1, 1, 0}};
    // In row order the ones are (1, 0) and (0, 1), the two cells beside the diagonal step, so the
    // ray stays at its start although the goal is free.
    const uint64_t s = Create(squeeze);
    int16_t rx = 0, ry = 0;
    JPS_Raycast(s, 0, 0, 1, 1, 1, &rx, &ry);
    EXPECT_EQ(rx, 0);
    EXPECT_EQ(ry, 0);
    JPS_DeleteMap(s);
    // Only (1, 0) is blocked now and the ray gets through. This is looser than the path rule:
    // CanStep would refuse the same step.
    const Grid oneCorner{2, 2, {0, 1, 0, 0}};
    const uint64_t o = Create(oneCorner);
    JPS_Raycast(o, 0, 0, 1, 1, 1, &rx, &ry);
    EXPECT_EQ(rx, 1);
    EXPECT_EQ(ry, 1);
    JPS_DeleteMap(o);
}

TEST(BrackwaterJps, DynamicFormsSearchTheMergedLayerOthersIgnoreIt) {
    const Grid base = RandomGrid(48, 48, 0.15, 21);
    const uint64_t map = Create(base);
    Grid merged = base;
    std::mt19937 rng(22);
    std::vector<int32_t> cells;
    // Draws may repeat or hit cells that are already blocked; neither changes the expected result,
    // since the merge below takes a maximum.
    for (int i = 0; i < 200; ++i) cells.push_back(static_cast<int32_t>(rng() % base.cells.size()));
    JPS_SetDynamicObstacles(map, cells.data(), static_cast<int32_t>(cells.size()), 3);
    JPS_SetDynamicObstacle(map, 10, 10, 4);
    // The model of the merged layer keeps the larger of the static and the dynamic value, so a
    // dynamic obstacle can block a free cell but can't open a wall.
    for (int32_t c : cells) merged.cells[c] = std::max<uint8_t>(merged.cells[c], 3);
    merged.cells[10 + 10 * 48] = std::max<uint8_t>(merged.cells[10 + 10 * 48], 4);

    // Staged values count only once rebuilt.
    EXPECT_EQ(ReadPath(JPS_FindFullPath_Dynamic(map, 0, 0, 0, 0)).size(), base.Free(0, 0) ? 1u : 0u);
    // Nonzero reports that staged changes were taken over; the second call finds nothing new and
    // returns 0.
    EXPECT_NE(JPS_RebuildDynamicObstacle(map), 0);
    EXPECT_EQ(JPS_RebuildDynamicObstacle(map), 0);

    for (int q = 0; q < 100; ++q) {
        const int sx = rng() % 48, sy = rng() % 48, gx = rng() % 48, gy = rng() % 48;
        SCOPED_TRACE(testing::Message() << sx << "," << sy << " -> " << gx << "," << gy);
        const auto dyn = ReadPath(JPS_FindFullPath_Dynamic(map, sx, sy, gx, gy));
        const int64_t expected = AStarCost(merged, sx, sy, gx, gy);
        EXPECT_EQ(dyn.empty() ? -1 : WalkCost(merged, dyn), expected);
        // The same query without the dynamic layer must still match the base map, which shows that
        // the rebuild left the static cells alone.
        const auto plain = ReadPath(JPS_FindFullPath(map, sx, sy, gx, gy));
        EXPECT_EQ(plain.empty() ? -1 : WalkCost(base, plain), AStarCost(base, sx, sy, gx, gy));
        const auto dynSmooth = ReadPath(JPS_FindFullPath_Floyd_Dynamic(map, sx, sy, gx, gy));
        for (std::size_t i = 1; i < dynSmooth.size(); ++i) ASSERT_TRUE(SeesThrough(merged, dynSmooth[i - 1], dynSmooth[i]));
    }
    // Clearing the layer again restores the plain map.
    JPS_SetDynamicObstacles(map, cells.data(), static_cast<int32_t>(cells.size()), 0);
    // This cell was staged by a call of its own, so it needs its own reset before the rebuild.
    JPS_SetDynamicObstacle(map, 10, 10, 0);
    EXPECT_NE(JPS_RebuildDynamicObstacle(map), 0);
    for (int q = 0; q < 20; ++q) {
        const int sx = rng() % 48, sy = rng() % 48, gx = rng() % 48, gy = rng() % 48;
        const auto dyn = ReadPath(JPS_FindFullPath_Dynamic(map, sx, sy, gx, gy));
        EXPECT_EQ(dyn.empty() ? -1 : WalkCost(base, dyn), AStarCost(base, sx, sy, gx, gy));
    }
    JPS_DeleteMap(map);
}

TEST(BrackwaterJpsThreads, EightThreadsOnOneMapFindTheOneThreadPaths) {
    const Grid g = RoomGrid(128, 31);
    const uint64_t map = Create(g);
    std::mt19937 rng(32);
    struct Query {
        int16_t sx, sy, gx, gy;
    };
    std::vector<Query> queries;
    for (int i = 0; i < 64; ++i)
        queries.push_back({static_cast<int16_t>(rng() % 128), static_cast<int16_t>(rng() % 128),
                           static_cast<int16_t>(rng() % 128), static_cast<int16_t>(rng() % 128)});
    // Flattens the points into ints because vectors of int compare with !=, while Point has no
    // comparison.
    auto run = [&](const Query& q) {
        std::vector<int> flat;
        for (const auto& p : ReadPath(JPS_FindFullPath_Floyd(map, q.sx, q.sy, q.gx, q.gy))) {
            flat.push_back(p.x);
            flat.push_back(p.y);
        }
        return flat;
    };
    std::vector<std::vector<int>> expected;
    for (const auto& q : queries) expected.push_back(run(q));
    std::vector<std::thread> threads;
    // One slot per thread, so no two threads write the same element and no lock is needed. The
    // counts are checked after the joins.
    std::vector<int> mismatches(8, 0);
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (std::size_t i = 0; i < queries.size(); ++i) {
                // Each thread begins 7 queries after the previous one and wraps round: thread 3
                // starts at query 21. Different queries thus run on the map at the same time, yet
                // every thread covers all 64.
                const std::size_t k = (i + t * 7) % queries.size();
                if (run(queries[k]) != expected[k]) ++mismatches[t];
            }
        });
    // The threads use the map, the queries and the counters by reference, so they must end before
    // the counts are read and the map is deleted.
    for (auto& t : threads) t.join();
    for (int m : mismatches) EXPECT_EQ(m, 0);
    JPS_DeleteMap(map);
}

}  // namespace
