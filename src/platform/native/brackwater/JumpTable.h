#pragma once

// Precomputed straight jump distances of a map, and their file form.
//
// For each free cell and each of E, W, N (+y), S: k > 0 when a straight
// jump from the cell stops at a jump point k cells on; -k (k >= 0) when it
// meets a wall after k free cells. A search reading them finds exactly the
// jump points a stepping search finds.
//
// Goal bounds, when computed: for each cell and each of the 8 moves (in the
// order of kSteps), the box (min x, min y, max x, max y) of the goals that
// some shortest path from the cell starts toward with that move; an empty
// box has min x > max x. A search may skip a move whose box misses the goal.
//
// The file form, little-endian: u32 magic "BWJP", u32 version 1, u32 total
// length, i32 width, i32 height, u64 FNV-1a digest of the map's bytes, u32
// flags (1: goal bounds), u32 count of jump entries (4 * width * height), u32
// count of goal-bound entries (0, or 32 * width * height), u32 FNV-1a
// checksum of every other byte, then the jump entries and the goal-bound
// entries, all int16.

#include "platform/native/brackwater/Grid.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Brackwater {

struct JumpTable {
    std::array<std::vector<int16_t>, 4> jumps;
    std::vector<int16_t> bounds;

    // Whether the move `step` (an index of kSteps) from `cell` may lead to (gx, gy).
    bool MayReach(std::size_t cell, int step, int32_t gx, int32_t gy) const {
        if (bounds.empty()) return true;
        const int16_t* b = &bounds[(cell * 8 + step) * 4];
        return gx >= b[0] && gy >= b[1] && gx <= b[2] && gy <= b[3];
    }
    void ComputeGoalBounds(const GridView& grid);

    bool Empty() const { return jumps[0].empty(); }
    static int Direction(int dx, int dy) { return dx > 0 ? 0 : dx < 0 ? 1 : dy > 0 ? 2 : 3; }

    static JumpTable Compute(const GridView& grid);
    std::vector<uint8_t> Write(const GridView& grid) const;
    // The table in `bytes` if it is whole, for this very map; else none, with
    // the reason in `why`.
    static std::optional<JumpTable> Read(const uint8_t* bytes, std::size_t size, const GridView& grid,
                                         std::string& why);
};

inline constexpr std::size_t kTableHeaderSize = 48;

// The total length a table's header claims; 0 when `bytes` is null.
uint32_t TableLength(const uint8_t* bytes);

}  // namespace Brackwater
