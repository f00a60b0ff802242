/*
 * Finds the cheapest cost between two cells of a GridMap, as an independent answer to compare
 * another path finder with. Cost resets the per-cell arrays and runs the whole search, so one
 * object can serve many queries on the same map, one at a time. The map is held by pointer and
 * must outlive the object, and its cell count must stay as it was at construction because the
 * arrays are sized there.
 */
#pragma once

#include "gameplay/pathfinding/GridBenchmarkFiles.h"

#include <algorithm>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <queue>
#include <utility>
#include <vector>

namespace PathFindingTesting {

// A textbook A* over a std::priority_queue with the same integer costs
// (10000 straight, 14142 diagonal) and octile heuristic; the cost of the
// cheapest path, or -1. `cutCorners` false forbids a diagonal step beside a
// blocked cell. Counts the cells it expands.
class PlainAStar {
public:
    explicit PlainAStar(const GridMap& map) : mMap(&map), mG(map.walkable.size()), mClosed(map.walkable.size()) {}

    std::int64_t Cost(int sx, int sy, int gx, int gy, bool cutCorners) {
        const GridMap& m = *mMap;
        // This early return leaves `expansions` at the count of the previous search.
        if (!m.Open(sx, sy) || !m.Open(gx, gy)) return -1;
        std::fill(mG.begin(), mG.end(), std::numeric_limits<std::int64_t>::max());
        std::fill(mClosed.begin(), mClosed.end(), false);
        using Entry = std::pair<std::int64_t, int>;
        // std::greater makes the queue give the smallest F first; among equal F the pair
        // comparison picks the lower cell index.
        std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
        // The exact cost on an empty grid: for dx = 3 and dy = 1 it is 2 straight steps and 1
        // diagonal, 34142. It therefore never overestimates.
        auto h = [&](int x, int y) {
            const std::int64_t dx = std::abs(x - gx), dy = std::abs(y - gy);
            const std::int64_t low = std::min(dx, dy);
            return 10000 * (std::max(dx, dy) - low) + 14142 * low;
        };
        const int start = sx + sy * m.width;
        mG[static_cast<std::size_t>(start)] = 0;
        open.push({h(sx, sy), start});
        expansions = 0;
        while (!open.empty()) {
            const int cell = open.top().second;
            open.pop();
            // The queue cannot lower the key of an entry, so a cell reached again more cheaply is
            // pushed a second time. The cheaper entry pops first and the outdated one is dropped
            // here.
            if (mClosed[static_cast<std::size_t>(cell)]) continue;
            mClosed[static_cast<std::size_t>(cell)] = true;
            ++expansions;
            const int x = cell % m.width, y = cell / m.width;
            // The goal is tested when popped, not when first reached, since a cheaper route to it
            // may still be waiting in the queue.
            if (x == gx && y == gy) return mG[static_cast<std::size_t>(cell)];
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    if (dx == 0 && dy == 0) continue;
                    const int nx = x + dx, ny = y + dy;
                    if (!m.Open(nx, ny)) continue;
                    const bool diagonal = dx != 0 && dy != 0;
                    // Both cells flanking the diagonal must be open: a step from (0, 0) to (1, 1)
                    // needs (1, 0) and (0, 1).
                    if (diagonal && !cutCorners && (!m.Open(x + dx, y) || !m.Open(x, y + dy))) continue;
                    const int next = nx + ny * m.width;
                    const std::int64_t g = mG[static_cast<std::size_t>(cell)] + (diagonal ? 14142 : 10000);
                    if (g < mG[static_cast<std::size_t>(next)]) {
                        mG[static_cast<std::size_t>(next)] = g;
                        open.push({g + h(nx, ny), next});
                    }
                }
            }
        }
        return -1;
    }

    long expansions = 0;

private:
    const GridMap* mMap;
    std::vector<std::int64_t> mG;
    std::vector<bool> mClosed;
};

}  // namespace PathFindingTesting
