/*
 * Precomputes movement tables for a grid map and converts them to and from a byte image that is
 * tied to that map. Compute fills four straight-line jump arrays, and ComputeGoalBounds can add a
 * goal box per cell and direction to the same object. Write stores the arrays in a fixed order
 * behind a header holding the map size, a digest of the cells and a checksum. Read checks that
 * header against the grid it is given, loads the arrays in the same order, then runs Compute again
 * and compares the distances.
 */
#include "platform/native/brackwater/JumpTable.h"

#include "platform/native/brackwater/Brackwater.h"

#include <climits>
#include <cstring>
#include <functional>
#include <queue>

namespace Brackwater {
namespace {

// Write stores this number and Read accepts no other, so a change to the byte layout needs a new
// value.
constexpr uint32_t kVersion = 1;
constexpr std::size_t kChecksumOffset = 44;

// 64-bit FNV-1a over the map cells. Changing one cell's byte changes the digest, which ties a
// table to its map even when the dimensions match.
uint64_t Digest64(const uint8_t* bytes, std::size_t size) {
    uint64_t h = 14695981039346656037ull;
    for (std::size_t i = 0; i < size; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
    return h;
}

// 32-bit FNV-1a over the whole table except the four bytes that hold the result. Skipping them
// gives the same value before and after the checksum is stored.
uint32_t Checksum(const uint8_t* bytes, std::size_t size) {
    uint32_t h = 2166136261u;
    for (std::size_t i = 0; i < size; ++i)
        if (i < kChecksumOffset || i >= kChecksumOffset + 4) h = (h ^ bytes[i]) * 16777619u;
    return h;
}

// Writes the low byte first whatever the host's byte order. For example, int16_t -2 passed as
// uint16_t 0xFFFE becomes FE, FF.
template <typename T>
void Put(std::vector<uint8_t>& out, std::size_t at, T value) {
    for (std::size_t i = 0; i < sizeof(T); ++i) out[at + i] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i));
}

template <typename T>
T Get(const uint8_t* in, std::size_t at) {
    uint64_t v = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) v |= uint64_t{in[at + i]} << (8 * i);
    return static_cast<T>(v);
}

// Widens both factors before multiplying, so the product is not computed in 32-bit int where
// size_t is wider.
std::size_t Cells(const GridView& grid) {
    return static_cast<std::size_t>(grid.width) * static_cast<std::size_t>(grid.height);
}

}  // namespace

// Reads the stored length without checking the magic or version. A non-null pointer must have at
// least 12 readable bytes.
uint32_t TableLength(const uint8_t* bytes) { return bytes ? Get<uint32_t>(bytes, 8) : 0; }

// A positive entry is the number of steps to the next cell that Forced accepts for that direction;
// a zero or negative entry is minus the number of free steps before the way is blocked. In a free
// row of four cells with no forced cell, the +x entries are -3, -2, -1, 0. If cell 2 is forced,
// cells 0 and 1 hold 2 and 1 instead.
JumpTable JumpTable::Compute(const GridView& grid) {
    JumpTable t;
    const std::size_t cells = Cells(grid);
    for (auto& j : t.jumps) j.assign(cells, 0);
    // This order decides which array holds which direction, and Write emits the arrays in the same
    // order.
    const Step steps[4] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (int d = 0; d < 4; ++d) {
        const Step s = steps[d];
        auto& out = t.jumps[d];
        // Walk against the direction so each cell builds on the one ahead.
        const int32_t lines = s.dx != 0 ? grid.height : grid.width;
        const int32_t length = s.dx != 0 ? grid.width : grid.height;
        for (int32_t line = 0; line < lines; ++line)
            for (int32_t i = length - 1; i >= 0; --i) {
                // Starts at the far end in the direction of travel. With length 5, i = 4 maps to 4
                // for a positive step and to 0 for a negative one.
                const int32_t along = (s.dx + s.dy) > 0 ? i : length - 1 - i;
                const int32_t x = s.dx != 0 ? along : line;
                const int32_t y = s.dx != 0 ? line : along;
                // Cells that are not free keep the initial 0, so 0 alone does not tell them from a
                // free cell with a blocked neighbour.
                if (!grid.Free(x, y)) continue;
                const int32_t nx = x + s.dx, ny = y + s.dy;
                int32_t k = 0;
                if (grid.Free(nx, ny)) {
                    if (grid.Forced(nx, ny, s.dx, s.dy)) {
                        k = 1;
                    } else {
                        const int32_t next = out[nx + int64_t{ny} * grid.width];
                        // A next value of 0 belongs on the blocked side: the one free step gives
                        // -1, not 1.
                        k = next > 0 ? next + 1 : next - 1;
                    }
                }
                out[x + int64_t{y} * grid.width] = static_cast<int16_t>(k);
            }
    }
    return t;
}

// Runs Dijkstra from each zero-valued cell and records, for each of the eight first moves, the box
// around the cells that a shortest path starting with that move can reach. The work grows at least
// with the square of the cell count on open maps.
void JumpTable::ComputeGoalBounds(const GridView& grid) {
    const std::size_t cells = Cells(grid);
    bounds.assign(cells * 32, 0);
    // Each box is min x, min y, max x, max y. It starts inverted so that it contains no cell and
    // the first min and max set all four sides; a move that leads nowhere keeps this empty box.
    for (std::size_t c = 0; c < cells * 8; ++c) {
        bounds[c * 4] = INT16_MAX;
        bounds[c * 4 + 1] = INT16_MAX;
        bounds[c * 4 + 2] = -1;
        bounds[c * 4 + 3] = -1;
    }
    std::vector<int64_t> dist(cells);
    std::vector<uint8_t> firstMoves(cells);
    using Entry = std::pair<int64_t, int64_t>;
    for (std::size_t source = 0; source < cells; ++source) {
        if (grid.cells[source] != 0) continue;
        std::fill(dist.begin(), dist.end(), INT64_MAX);
        std::fill(firstMoves.begin(), firstMoves.end(), 0);
        std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
        dist[source] = 0;
        open.emplace(0, static_cast<int64_t>(source));
        while (!open.empty()) {
            const int64_t d = open.top().first;
            const int64_t u = open.top().second;
            open.pop();
            // A cell is queued again when its distance improves, and the older entry stays in the
            // queue. Skipping it avoids expanding the cell twice.
            if (d != dist[u]) continue;
            const int64_t x = u % grid.width, y = u / grid.width;
            // Every tie keeps all its first moves: each is the start of a shortest path.
            if (u != static_cast<int64_t>(source))
                for (int m = 0; m < 8; ++m)
                    if (firstMoves[u] & (1u << m)) {
                        // For source 5 and move 2 the box starts at (5 * 8 + 2) * 4 = 168.
                        int16_t* b = &bounds[(source * 8 + m) * 4];
                        b[0] = std::min<int16_t>(b[0], static_cast<int16_t>(x));
                        b[1] = std::min<int16_t>(b[1], static_cast<int16_t>(y));
                        b[2] = std::max<int16_t>(b[2], static_cast<int16_t>(x));
                        b[3] = std::max<int16_t>(b[3], static_cast<int16_t>(y));
                    }
            for (int m = 0; m < 8; ++m) {
                const Step s = kSteps[m];
                if (!grid.CanStep(x, y, s)) continue;
                const int64_t v = (x + s.dx) + (y + s.dy) * grid.width;
                const int64_t nd = d + StepCost(s);
                // Leaving the source sets the bit of the move itself; farther out, a cell passes
                // on the first moves it was reached by. Bits 0 and 3 together, for instance, mean
                // both moves begin equally short paths.
                const uint8_t moves = u == static_cast<int64_t>(source) ? static_cast<uint8_t>(1u << m) : firstMoves[u];
                if (nd < dist[v]) {
                    dist[v] = nd;
                    // A strictly shorter path replaces the old set, since its moves no longer
                    // begin a shortest path.
                    firstMoves[v] = moves;
                    open.emplace(nd, v);
                } else if (nd == dist[v]) {
                    firstMoves[v] |= moves;
                }
            }
        }
    }
}

std::vector<uint8_t> JumpTable::Write(const GridView& grid) const {
    const std::size_t cells = Cells(grid);
    const std::size_t entries = 4 * cells;
    // The vector starts zeroed, so header bytes without a field are written as 0. A 10 by 10 map
    // needs 800 bytes after the header, plus 6400 when bounds are present.
    std::vector<uint8_t> out(kTableHeaderSize + (entries + bounds.size()) * 2);
    Put<uint32_t>(out, 0, BRACKWATER_TABLE_MAGIC);
    Put<uint32_t>(out, 4, kVersion);
    Put<uint32_t>(out, 8, static_cast<uint32_t>(out.size()));
    Put<int32_t>(out, 12, grid.width);
    Put<int32_t>(out, 16, grid.height);
    Put<uint64_t>(out, 20, Digest64(grid.cells, cells));
    Put<uint32_t>(out, 28, bounds.empty() ? 0 : 1);
    Put<uint32_t>(out, 32, static_cast<uint32_t>(entries));
    Put<uint32_t>(out, 36, static_cast<uint32_t>(bounds.size()));
    std::size_t at = kTableHeaderSize;
    auto put = [&](int16_t v) {
        Put<uint16_t>(out, at, static_cast<uint16_t>(v));
        at += 2;
    };
    for (const auto& j : jumps)
        for (int16_t v : j) put(v);
    for (int16_t v : bounds) put(v);
    // Must come last, because the checksum covers the header fields and both payloads.
    Put<uint32_t>(out, kChecksumOffset, Checksum(out.data(), out.size()));
    return out;
}

// On failure, why receives the reason and the result is empty; on success why is left untouched.
// The header is checked before any payload is loaded.
std::optional<JumpTable> JumpTable::Read(const uint8_t* bytes, std::size_t size, const GridView& grid,
                                         std::string& why) {
    const std::size_t cells = Cells(grid);
    if (!bytes || size < kTableHeaderSize) return why = "table shorter than its header", std::nullopt;
    if (Get<uint32_t>(bytes, 0) != BRACKWATER_TABLE_MAGIC) return why = "not a table", std::nullopt;
    if (Get<uint32_t>(bytes, 4) != kVersion) return why = "unknown table version", std::nullopt;
    const uint32_t flags = Get<uint32_t>(bytes, 28);
    if (flags > 1) return why = "unknown table flags", std::nullopt;
    // Eight directions times four sides gives 32 values per cell, matching the size
    // ComputeGoalBounds allocates.
    const std::size_t boundEntries = flags ? 32 * cells : 0;
    const uint32_t length = Get<uint32_t>(bytes, 8);
    // The length must match exactly, so truncated input and trailing bytes are both rejected, and
    // the loading loops below stay inside the buffer.
    if (length != size || length != kTableHeaderSize + 8 * cells + 2 * boundEntries)
        return why = "wrong table length", std::nullopt;
    if (Get<int32_t>(bytes, 12) != grid.width || Get<int32_t>(bytes, 16) != grid.height)
        return why = "table for another map size", std::nullopt;
    if (Get<uint64_t>(bytes, 20) != Digest64(grid.cells, cells)) return why = "table for another map", std::nullopt;
    if (Get<uint32_t>(bytes, 32) != 4 * cells || Get<uint32_t>(bytes, 36) != boundEntries)
        return why = "wrong table sizes", std::nullopt;
    if (Get<uint32_t>(bytes, kChecksumOffset) != Checksum(bytes, size)) return why = "table checksum wrong", std::nullopt;
    JumpTable t;
    std::size_t at = kTableHeaderSize;
    for (auto& j : t.jumps) {
        j.resize(cells);
        for (auto& v : j) {
            v = static_cast<int16_t>(Get<uint16_t>(bytes, at));
            at += 2;
        }
    }
    t.bounds.resize(boundEntries);
    for (auto& v : t.bounds) {
        v = static_cast<int16_t>(Get<uint16_t>(bytes, at));
        at += 2;
    }
    // The search trusts the distances (a wrong one walks through a wall) and
    // a checksum can be made anew, so they must be the map's own.
    if (t.jumps != Compute(grid).jumps) return why = "table distances do not match the map", std::nullopt;
    return t;
}

}  // namespace Brackwater
