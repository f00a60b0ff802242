/*
 * Compares the library's flow fields with an independent Dijkstra over the same maps. A field
 * holds a cost to the destination and a step vector for each cell, both read through raw addresses
 * that the library returns for a handle. The move rules are written a second time here, so that a
 * mistake in the library cannot hide in the expectation. Small hand-made maps then pin down the
 * corner rule and the inputs that must be refused.
 */
#include "platform/native/brackwater/Brackwater.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <set>
#include <vector>

namespace {

struct Map {
    int32_t width;
    int32_t height;
    std::vector<uint8_t> cells;

    // Cells outside the map count as blocked. The bounds come first, since x = -1 on a later row
    // would otherwise read the last cell of the row above.
    bool Free(int x, int y) const {
        return x >= 0 && y >= 0 && x < width && y < height && cells[x + y * width] == 0;
    }
};

Map RandomMap(int32_t width, int32_t height, double blocked, uint32_t seed) {
    std::mt19937 rng(seed);
    std::bernoulli_distribution wall(blocked);
    Map map{width, height, std::vector<uint8_t>(static_cast<std::size_t>(width) * height)};
    // Walls take any value from 1 to 255, so the library has to treat every non-zero cell as
    // blocked, not just 1. The fixed seed repeats the same map on each run.
    for (auto& c : map.cells) c = wall(rng) ? static_cast<uint8_t>(1 + rng() % 255) : 0;
    return map;
}

// The moves, written out here rather than taken from the library.
bool Allowed(const Map& m, int x, int y, int dx, int dy) {
    if (!m.Free(x + dx, y + dy)) return false;
    return dx == 0 || dy == 0 || (m.Free(x + dx, y) && m.Free(x, y + dy));
}

// Starts at the destination and works outwards. That gives the cost towards the destination too,
// because a step between two free cells is allowed in both directions or in neither.
std::vector<int64_t> Dijkstra(const Map& m, int dx0, int dy0) {
    std::vector<int64_t> dist(m.cells.size(), INT64_MAX);
    std::set<std::pair<int64_t, int>> open;
    dist[dx0 + dy0 * m.width] = 0;
    open.insert({0, dx0 + dy0 * m.width});
    while (!open.empty()) {
        auto [d, cell] = *open.begin();
        open.erase(open.begin());
        const int x = cell % m.width, y = cell / m.width;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                if ((dx == 0 && dy == 0) || !Allowed(m, x, y, dx, dy)) continue;
                const int n = (x + dx) + (y + dy) * m.width;
                // A diagonal costs 14142 against 10000 for a straight step, the root of two in
                // whole numbers, so costs can be compared exactly.
                const int64_t nd = d + (dx != 0 && dy != 0 ? 14142 : 10000);
                if (nd < dist[n]) {
                    // The set serves as the priority queue, ordered by cost. The old entry must go
                    // while dist[n] still holds its cost; for a cell not reached before there is
                    // none, and the erase does nothing.
                    open.erase({dist[n], n});
                    dist[n] = nd;
                    open.insert({nd, n});
                }
            }
    }
    return dist;
}

struct Field {
    uint64_t handle;
    const int32_t* values;
    const int8_t* vectors;
};

// The two addresses belong to the handle, so the tests finish reading them before they release it.
Field Make(const Map& m, int dx, int dy) {
    const uint64_t h = FlowField_Create(m.cells.data(), static_cast<int32_t>(m.cells.size()), m.width, m.height, dx, dy);
    return {h, reinterpret_cast<const int32_t*>(FlowField_GetValue(h)),
            reinterpret_cast<const int8_t*>(FlowField_GetVector(h))};
}

TEST(BrackwaterFlowField, CostsEqualADijkstraAndVectorsGoStrictlyDownhill) {
    struct Case {
        int32_t width, height;
        double blocked;
        uint32_t seed;
    };
    const Case cases[] = {{1, 1, 0, 1}, {17, 1, 0.1, 2}, {40, 30, 0.0, 3}, {40, 30, 0.2, 4},
                          {64, 64, 0.35, 5}, {33, 70, 0.45, 6}, {96, 96, 0.25, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " seed " << c.seed);
        Map m = RandomMap(c.width, c.height, c.blocked, c.seed);
        const int destX = c.width / 2, destY = c.height / 3;
        // A random wall may have landed on the destination, which the library refuses, so the cell
        // is cleared. For a 40x30 map this is (20, 10).
        m.cells[destX + destY * m.width] = 0;
        const auto expected = Dijkstra(m, destX, destY);
        const Field f = Make(m, destX, destY);
        ASSERT_NE(f.handle, 0u);
        ASSERT_NE(f.values, nullptr);
        ASSERT_NE(f.vectors, nullptr);
        int reachable = 0;
        for (int y = 0; y < m.height; ++y)
            for (int x = 0; x < m.width; ++x) {
                const int i = x + y * m.width;
                const int vx = f.vectors[2 * i], vy = f.vectors[2 * i + 1];
                if (expected[i] == INT64_MAX) {
                    // The library marks unreachable cells with the largest 32-bit value, the
                    // reference with the largest 64-bit one, so the two cannot be compared
                    // directly. The OR below is zero only if both parts of the vector are.
                    ASSERT_EQ(f.values[i], INT32_MAX) << x << "," << y;
                    ASSERT_EQ(vx | vy, 0) << x << "," << y;
                    continue;
                }
                ++reachable;
                ASSERT_EQ(f.values[i], expected[i]) << x << "," << y;
                if (x == destX && y == destY) {
                    ASSERT_EQ(vx | vy, 0);
                    continue;
                }
                ASSERT_TRUE(vx != 0 || vy != 0) << x << "," << y;
                ASSERT_TRUE(Allowed(m, x, y, vx, vy)) << x << "," << y << " -> " << vx << "," << vy;
                // Every step has to lower the cost. Following the vectors can therefore never run
                // in a circle and must end at the destination, the one reachable cell without a
                // vector.
                ASSERT_LT(f.values[(x + vx) + (y + vy) * m.width], f.values[i]) << x << "," << y;
            }
        EXPECT_GT(reachable, 0);
        FlowField_Destory(f.handle);
    }
}

TEST(BrackwaterFlowField, NoCornerIsCutAroundASingleBlock) {
    // A block in the middle of 3x3, destination (0, 0): every diagonal
    // beside the block would cut its corner, so only straight steps pass it.
    Map m{3, 3, {0, 0, 0, 0, 1, 0, 0, 0, 0}};
    const Field f = Make(m, 0, 0);
    ASSERT_NE(f.handle, 0u);
    // Four straight steps to (2, 2). Cutting the corner from (1, 0) to (2, 1) would give 10000 +
    // 14142 + 10000 = 34142 instead. Likewise (1, 2) below would cost 24142 rather than 30000.
    EXPECT_EQ(f.values[2 + 2 * 3], 40000);  // round two sides
    EXPECT_EQ(f.values[1 + 2 * 3], 30000);
    EXPECT_EQ(f.values[1 + 0 * 3], 10000);
    FlowField_Destory(f.handle);
}

TEST(BrackwaterFlowField, RefusesShortMapsAndBadDestinations) {
    const Map m{4, 3, {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0}};
    struct Case {
        const char* name;
        int32_t length, width, height, destX, destY;
    };
    // Several rows fail just one check. The negative sizes multiply to 12 and so match the length,
    // and x = 4 would land on the free cell (0, 1) if only the computed index were tested. Index
    // 5, the single wall, is (1, 1).
    const Case cases[] = {
        {"length below width*height", 11, 4, 3, 0, 0}, {"zero width", 12, 0, 3, 0, 0},
        {"negative sizes", 12, -4, -3, 0, 0},           {"destination blocked", 12, 4, 3, 1, 1},
        {"destination right of the map", 12, 4, 3, 4, 0}, {"destination below zero", 12, 4, 3, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FlowField_Create(m.cells.data(), c.length, c.width, c.height, c.destX, c.destY), 0u);
    }
    EXPECT_EQ(FlowField_Create(nullptr, 12, 4, 3, 0, 0), 0u);
}

}  // namespace
