/*
 * Finds shortest paths and casts rays on byte grids held behind handles. A map is built with bit
 * planes for fast straight scans and, when one is supplied, a preprocessed jump table; it gets its
 * handle only once complete. A path query locks the map shared, runs A* over jump points,
 * optionally smooths the result and copies it out. Dynamic obstacles are first staged under their
 * own mutex, and a rebuild then merges them under the exclusive search lock, so a running search
 * sees one consistent layer. Full paths live in a separate registry, independent of their map.
 */
#include "platform/native/brackwater/Brackwater.h"
#include "platform/native/brackwater/Grid.h"
#include "platform/native/brackwater/Internal.h"
#include "platform/native/brackwater/JumpTable.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <functional>
#include <map>
#include <queue>
#include <shared_mutex>

namespace Brackwater {
namespace {

struct Cell {
    int32_t x;
    int32_t y;
};

// The grid as rows of bits, 1 for blocked, four times over: rows read east,
// rows read west, columns read north, columns read south. A straight jump
// then scans 64 cells at a time instead of one.
class JumpPlanes {
public:
    JumpPlanes() = default;
    // West and south lines are stored mirrored, so all four directions scan toward higher bits. In
    // a grid 10 wide, a wall at x = 7 is bit position 7 of its east line and position 2 of its
    // west line.
    explicit JumpPlanes(const GridView& grid) {
        const int32_t w = grid.width, h = grid.height;
        mPlanes[kEast].Init(h, w);
        mPlanes[kWest].Init(h, w);
        mPlanes[kNorth].Init(w, h);
        mPlanes[kSouth].Init(w, h);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                if (grid.cells[x + y * w] == 0) continue;
                mPlanes[kEast].Block(y, x);
                mPlanes[kWest].Block(y, w - 1 - x);
                mPlanes[kNorth].Block(x, y);
                mPlanes[kSouth].Block(x, h - 1 - y);
            }
    }

    bool Empty() const { return mPlanes[kEast].words.empty(); }

    // How many steps a straight move (dx, dy) from (x, y) takes to stop: at
    // a cell with a forced neighbour or the goal; -1 when it runs into a wall
    // first.
    int32_t Jump(int32_t x, int32_t y, int dx, int dy, int32_t gx, int32_t gy) const {
        // The goal is passed on only when it lies on the scanned line; otherwise -1 stands for
        // none, which no scan can hit because positions start at from + 1. Mirrored planes need a
        // mirrored goal too: at width 10, going west from x = 7 to a goal at x = 4 scans from 2 to
        // 5 and gives 3 steps.
        if (dx > 0) return Scan(kEast, y, x, gy == y ? gx : -1);
        if (dx < 0) {
            const int32_t last = mPlanes[kWest].length - 1;
            return Scan(kWest, y, last - x, gy == y ? last - gx : -1);
        }
        if (dy > 0) return Scan(kNorth, x, y, gx == x ? gy : -1);
        const int32_t last = mPlanes[kSouth].length - 1;
        return Scan(kSouth, x, last - y, gx == x ? last - gy : -1);
    }

private:
    enum { kEast, kWest, kNorth, kSouth };

    // Lines of bits with a blocked margin of 64 positions on each side and a
    // blocked line before the first and after the last.
    struct Plane {
        int32_t lines = 0;
        int32_t length = 0;
        std::size_t stride = 0;  // words per line
        std::vector<uint64_t> words;

        void Init(int32_t lineCount, int32_t lineLength) {
            lines = lineCount;
            length = lineLength;
            // Rounds the line and its two 64-bit margins up to whole words, plus one spare word
            // that an unaligned load may touch. A length of 100 gives (100 + 128 + 63) / 64 + 1 =
            // 5 words.
            stride = (static_cast<std::size_t>(lineLength) + 128 + 63) / 64 + 1;
            // Everything starts blocked and only real cells are cleared below, which leaves the
            // margins as walls. They end every scan and keep cells off the map from looking like
            // free side cells.
            words.assign(stride * (static_cast<std::size_t>(lineCount) + 2), ~uint64_t{0});
            for (int32_t line = 0; line < lineCount; ++line)
                for (int32_t p = 0; p < lineLength; ++p) {
                    const std::size_t bit = Bit(p);
                    Row(line)[bit / 64] &= ~(uint64_t{1} << (bit % 64));
                }
        }
        void Block(int32_t line, int32_t p) {
            const std::size_t bit = Bit(p);
            Row(line)[bit / 64] |= uint64_t{1} << (bit % 64);
        }
        static std::size_t Bit(int32_t p) { return static_cast<std::size_t>(p + 64); }
        uint64_t* Row(int32_t line) { return words.data() + stride * static_cast<std::size_t>(line + 1); }
        const uint64_t* Row(int32_t line) const { return words.data() + stride * static_cast<std::size_t>(line + 1); }

        // Bits of positions p .. p + 63 of a line (-1 and `lines` read the margin lines), bit 0 = p.
        uint64_t Load(int32_t line, int32_t p) const {
            const std::size_t bit = Bit(p);
            const uint64_t* row = Row(line) + bit / 64;
            const unsigned shift = bit % 64;
            // An aligned load is handled apart because shifting a 64-bit word by 64 is undefined.
            // For p = 1 the bit is 65, so the result joins the upper 63 bits of one word with the
            // lowest bit of the next.
            return shift == 0 ? row[0] : (row[0] >> shift) | (row[1] << (64 - shift));
        }
    };

    // Returns the steps from `from` to the first stop on the line, or -1 for a wall. The two
    // neighbouring lines are loaded twice, one position apart, so that bit i of `before` is the
    // cell just behind bit i of `side`. The loop needs no end condition, since the blocked margin
    // puts a set bit in some window.
    int32_t Scan(int which, int32_t line, int32_t from, int32_t goal) const {
        const Plane& plane = mPlanes[which];
        for (int32_t p = from + 1;; p += 64) {
            const uint64_t here = plane.Load(line, p);
            const uint64_t before = plane.Load(line + 1, p - 1), side = plane.Load(line + 1, p);
            const uint64_t beforeOther = plane.Load(line - 1, p - 1), sideOther = plane.Load(line - 1, p);
            // A side cell that opens just after a blocked one is a forced neighbour.
            uint64_t stop = here | (~side & before) | (~sideOther & beforeOther);
            if (goal >= p && goal < p + 64) stop |= uint64_t{1} << (goal - p);
            if (stop == 0) continue;
            // The lowest set bit is the nearest event, so a goal behind a wall is not reported.
            // From 3 with a wall at 10 and the goal at 12, p is 4, bit 6 comes before bit 8 and
            // the result is -1. With the goal at 9 and nothing before it, bit 5 gives 4 + 5 - 3 =
            // 6 steps.
            const int i = __builtin_ctzll(stop);
            if ((here >> i) & 1) return -1;
            return p + i - from;
        }
    }

    std::array<Plane, 4> mPlanes;
};

// One map with its static and dynamic layers. `cells`, `cellPlanes` and `table` do not change once
// the map has a handle; `merged`, `applied` and `mergedPlanes` are guarded by `searchMutex`, and
// `staged` by `stageMutex`. Where both locks are needed, `searchMutex` is taken first.
struct JpsMap {
    JumpTable table;  // empty: plain jump-point search
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> cells;   // as given
    std::vector<uint8_t> merged;  // cells with the applied dynamic layer over them
    std::vector<uint8_t> applied;
    JumpPlanes cellPlanes;
    JumpPlanes mergedPlanes;  // empty while no dynamic obstacle applies

    std::mutex stageMutex;
    std::vector<uint8_t> staged;

    // Searches read shared; applying the dynamic layer writes alone.
    std::shared_mutex searchMutex;

    const std::vector<uint8_t>& Layer(bool dynamic) const { return dynamic ? merged : cells; }
    const JumpPlanes& Planes(bool dynamic) const {
        // Before the first rebuild that changes something, `merged` is a plain copy of `cells`, so
        // the static planes describe it too and no second set has to be built.
        return dynamic && !mergedPlanes.Empty() ? mergedPlanes : cellPlanes;
    }
};

HandleTable<JpsMap>& Maps() {
    static HandleTable<JpsMap> table;
    return table;
}

// Full-path blocks handed out, by address, until released.
std::mutex gPathsMutex;
std::map<uintptr_t, std::unique_ptr<uint8_t[]>>& Paths() {
    static std::map<uintptr_t, std::unique_ptr<uint8_t[]>> paths;
    return paths;
}

// The cost between two cells on an empty grid, whatever the signs of dx and dy: (4, -1) gives 3 *
// 10000 + 14142 = 44142. Walls can only make the way longer, so it never overestimates, which A*
// needs to return a shortest path.
int64_t Octile(int64_t dx, int64_t dy) {
    dx = dx < 0 ? -dx : dx;
    dy = dy < 0 ? -dy : dy;
    const int64_t lo = std::min(dx, dy);
    return kStraightCost * (std::max(dx, dy) - lo) + kDiagonalCost * lo;
}

int Sign(int32_t v) { return (v > 0) - (v < 0); }

int StepIndex(int dx, int dy) {
    for (int i = 0; i < 8; ++i)
        if (kSteps[i].dx == dx && kSteps[i].dy == dy) return i;
    return 0;
}

// Per-thread scratch, stamped by search so nothing is cleared between them;
// one record per cell, so a visit touches one cache line.
struct Scratch {
    struct Node {
        int64_t g;
        int32_t parent;
        uint32_t stamp;
    };
    std::vector<Node> nodes;
    uint32_t id = 0;

    void Begin(std::size_t cells) {
        // Grows to the largest map this thread has searched and keeps that size. New nodes carry
        // stamp 0, which no search uses because ids start at 1.
        if (nodes.size() < cells) {
            nodes.assign(cells, Node{0, -1, 0});
            id = 0;
        }
        // When the 32-bit id wraps, stamps left from old searches could match new ids, so they are
        // cleared once and counting restarts at 1.
        if (++id == 0) {
            for (auto& node : nodes) node.stamp = 0;
            id = 1;
        }
    }
};

class Search {
public:
    // With `table`, straight jumps read their distances from it.
    Search(const GridView& grid, const JumpPlanes& planes, Cell goal, const JumpTable* table = nullptr)
        : mGrid(grid), mPlanes(planes), mGoal(goal), mTable(table && !table->Empty() ? table : nullptr) {}

    // A* whose successors are jump points rather than neighbouring cells. Expects a free start and
    // goal, which the caller checks, and returns the turning points from start to goal, just the
    // one cell when they are equal, or an empty list when the queue runs dry. The scratch is
    // shared by all searches of a thread, so runs must not nest.
    std::vector<Cell> Run(Cell start) {
        thread_local Scratch perThread;
        // Named once: the lambda below would look the thread's copy up at
        // every use.
        Scratch& scratch = perThread;
        const std::size_t count = static_cast<std::size_t>(mGrid.width) * static_cast<std::size_t>(mGrid.height);
        scratch.Begin(count);
        using Entry = std::pair<int64_t, int32_t>;  // f, cell
        std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
        const int32_t startIndex = Index(start.x, start.y);
        const int32_t goalIndex = Index(mGoal.x, mGoal.y);
        Visit(scratch, startIndex, 0, -1);
        open.emplace(Octile(mGoal.x - start.x, mGoal.y - start.y), startIndex);
        while (!open.empty()) {
            const int64_t f = open.top().first;
            const int32_t index = open.top().second;
            open.pop();
            const int32_t x = index % mGrid.width;
            const int32_t y = index / mGrid.width;
            const int64_t g = scratch.nodes[index].g;
            // The queue cannot lower an entry, so an improved cell is pushed again. Its g has
            // dropped since the older entry was made, so the f recomputed here is smaller than the
            // stored one and the old entry is skipped.
            if (f != g + Octile(mGoal.x - x, mGoal.y - y)) continue;  // a stale entry
            // Tested when the goal leaves the queue, not when it is first reached: a cheaper route
            // to it may still be waiting until then.
            if (index == goalIndex) return Trace(scratch, goalIndex);
            const int32_t parent = scratch.nodes[index].parent;
            ForEachDirection(x, y, parent, [&](int dx, int dy) {
                // Skips a direction that the table rules out for this goal before paying for the
                // jump.
                if (mTable && !mTable->MayReach(index, StepIndex(dx, dy), mGoal.x, mGoal.y)) return;
                const bool diagonal = dx != 0 && dy != 0;
                const int32_t steps = diagonal ? JumpDiagonal(x, y, dx, dy) : JumpStraight(x, y, dx, dy);
                if (steps < 0) return;
                const int32_t jx = x + dx * steps;
                const int32_t jy = y + dy * steps;
                const int32_t jump = Index(jx, jy);
                const int64_t ng = g + (diagonal ? kDiagonalCost : kStraightCost) * int64_t{steps};
                // The stamp is tested first because g is left over from an earlier search when it
                // differs. An equal cost is dropped as well, so a cell is queued again only for a
                // real improvement.
                if (scratch.nodes[jump].stamp == scratch.id && scratch.nodes[jump].g <= ng) return;
                Visit(scratch, jump, ng, index);
                open.emplace(ng + Octile(mGoal.x - jx, mGoal.y - jy), jump);
            });
        }
        return {};
    }

private:
    int32_t Index(int32_t x, int32_t y) const { return x + y * mGrid.width; }
    bool Free(int32_t x, int32_t y) const { return mGrid.Free(x, y); }

    static void Visit(Scratch& s, int32_t index, int64_t g, int32_t parent) {
        s.nodes[index] = {g, parent, s.id};
    }

    std::vector<Cell> Trace(const Scratch& s, int32_t index) const {
        std::vector<Cell> path;
        // The start was visited with parent -1, which ends this walk; the list comes out goal
        // first and is reversed below.
        for (; index >= 0; index = s.nodes[index].parent) path.push_back({index % mGrid.width, index / mGrid.width});
        std::reverse(path.begin(), path.end());
        return path;
    }

    // The directions worth trying from (x, y), given where it was reached from.
    template <typename Visit>
    void ForEachDirection(int32_t x, int32_t y, int32_t parent, Visit&& visit) const {
        if (parent < 0) {
            for (const Step s : kSteps) visit(s.dx, s.dy);
            return;
        }
        // The parent may be many cells away, but a jump follows one straight or diagonal line, so
        // the signs recover its direction. From (2, 3) to (6, 7) the move was (1, 1).
        const int dx = Sign(x - parent % mGrid.width);
        const int dy = Sign(y - parent / mGrid.width);
        // After a diagonal move only its two straight parts and the diagonal itself are worth
        // trying. As no corner may be cut, both cells beside each diagonal step were free, so a
        // diagonal move has no forced neighbours.
        if (dx != 0 && dy != 0) {
            visit(dx, 0);
            visit(0, dy);
            visit(dx, dy);
        } else if (dx != 0) {
            visit(dx, 0);
            // A side cell that is free while the one behind it is blocked could not have been
            // reached earlier without cutting the corner, so the turn has to happen here. This
            // must stay the same condition as the stop bits in the plane scan, or jumps would stop
            // at cells from which no turn is tried.
            for (int s : {1, -1})
                if (Free(x, y + s) && !Free(x - dx, y + s)) {
                    visit(0, s);
                    visit(dx, s);
                }
        } else {
            visit(0, dy);
            for (int s : {1, -1})
                if (Free(x + s, y) && !Free(x + s, y - dy)) {
                    visit(s, 0);
                    visit(s, dy);
                }
        }
    }

    // Both jumps give the steps to where they stop, or -1.
    int32_t JumpStraight(int32_t x, int32_t y, int dx, int dy) const {
        if (mTable) {
            // A positive entry is the distance to a jump point; otherwise its magnitude only
            // bounds how far a goal on this line can be picked up. The table does not know the
            // goal, so that is checked here. With k = -5, a goal 3 cells ahead gives 3 and one 6
            // ahead gives -1; with k = 4, a goal 6 ahead gives 4, the jump point before it.
            const int16_t k = mTable->jumps[JumpTable::Direction(dx, dy)][Index(x, y)];
            const int32_t reach = k > 0 ? k : -k;
            const int32_t toGoal = dx != 0 ? (mGoal.y == y ? (mGoal.x - x) * dx : -1) : (mGoal.x == x ? (mGoal.y - y) * dy : -1);
            if (toGoal > 0 && toGoal <= reach) return toGoal;
            return k > 0 ? k : -1;
        }
        return mPlanes.Jump(x, y, dx, dy, mGoal.x, mGoal.y);
    }

    // Steps diagonally until the goal is met or a straight jump from the current cell would
    // succeed; that cell becomes a turning point, from which the next expansion takes the straight
    // move. It ends at the latest at the map edge, where no step is allowed. Since each step
    // probes two straight lines, the speed of the straight jump matters most here.
    int32_t JumpDiagonal(int32_t x, int32_t y, int dx, int dy) const {
        for (int32_t steps = 1;; ++steps) {
            if (!mGrid.CanStep(x, y, {dx, dy})) return -1;
            x += dx;
            y += dy;
            if (x == mGoal.x && y == mGoal.y) return steps;
            if (JumpStraight(x, y, dx, 0) >= 0 || JumpStraight(x, y, 0, dy) >= 0) return steps;
        }
    }

    GridView mGrid;
    const JumpPlanes& mPlanes;
    Cell mGoal;
    const JumpTable* mTable;
};

// Walks the cells a segment between two cell centres passes through.
// Where it crosses a cell corner exactly, it steps diagonally unless both
// cells beside are blocked (or, with `strict`, unless both are free). Gives
// the last free cell reached and whether the walk got to the end.
std::pair<Cell, bool> Walk(const std::function<bool(int32_t, int32_t)>& free, Cell s, Cell g, bool strict) {
    const int64_t dx = std::abs(g.x - s.x), dy = std::abs(g.y - s.y);
    const int sx = Sign(g.x - s.x), sy = Sign(g.y - s.y);
    Cell at = s;
    int64_t ix = 0, iy = 0;
    while (ix < dx || iy < dy) {
        // Compares where the segment next crosses a vertical cell border, (1 + 2 * ix) / dx, with
        // the next horizontal one, (1 + 2 * iy) / dy, multiplied out to stay in exact integers.
        // Negative means x comes first, zero a corner. From (0, 0) to (2, 1) the values are -1, 1
        // and -3, so the walk visits (1, 0), (1, 1) and (2, 1).
        const int64_t decision = (1 + 2 * ix) * dy - (1 + 2 * iy) * dx;
        Cell next = at;
        if (decision == 0) {
            const bool a = free(at.x + sx, at.y), b = free(at.x, at.y + sy);
            // A strict walk needs both side cells free, the same rule as for a diagonal move on
            // the grid; a loose one needs only one of them. Path smoothing uses the strict form
            // and raycasts the loose one.
            if (strict ? !(a && b) : !(a || b)) return {at, false};
            next = {at.x + sx, at.y + sy};
            ++ix;
            ++iy;
        } else if (decision < 0) {
            next.x += sx;
            ++ix;
        } else {
            next.y += sy;
            ++iy;
        }
        if (!free(next.x, next.y)) return {at, false};
        at = next;
    }
    // Also the result when start and goal are equal: the loop does not run and the start cell is
    // not tested, so callers check it themselves.
    return {at, true};
}

bool LineOfSight(const GridView& grid, Cell a, Cell b) {
    return Walk([&](int32_t x, int32_t y) { return grid.Free(x, y); }, a, b, true).second;
}

std::vector<Cell> Smooth(const GridView& grid, const std::vector<Cell>& path) {
    if (path.size() < 3) return path;
    std::vector<Cell> out{path.front()};
    // Greedy single pass in which the last kept point always sees path[i]. If it also sees path[i
    // + 1], point i is dropped; if not, point i is kept, and it sees the next one because
    // neighbouring path points are joined by an open straight or diagonal run. For A, B, C, D
    // where A sees C but not D, the result is A, C, D.
    for (std::size_t i = 1; i + 1 < path.size(); ++i)
        if (!LineOfSight(grid, out.back(), path[i + 1])) out.push_back(path[i]);
    out.push_back(path.back());
    return out;
}

std::vector<Cell> FindCells(uint64_t handle, Cell s, Cell g, bool dynamic, bool floyd, const char* entry) {
    // Declared before the lock, so the map is still alive when the lock is released, even if
    // another thread removes the handle during the search.
    auto map = Maps().Get(handle, entry);
    if (!map) return {};
    std::shared_lock lock(map->searchMutex);
    const GridView grid{map->Layer(dynamic).data(), map->width, map->height};
    if (!grid.Free(s.x, s.y) || !grid.Free(g.x, g.y)) return {};
    // The jump table describes the static cells only, so dynamic searches go without it and scan
    // the merged planes instead.
    auto path = Search(grid, map->Planes(dynamic), g, dynamic ? nullptr : &map->table).Run(s);
    return floyd ? Smooth(grid, path) : path;
}

void FindFirst(uint64_t handle, int16_t sx, int16_t sy, int16_t gx, int16_t gy, int16_t* rx, int16_t* ry,
               bool dynamic, bool floyd, const char* entry) {
    GuardedVoid(entry, [&] {
        const auto path = FindCells(handle, {sx, sy}, {gx, gy}, dynamic, floyd, entry);
        Cell result{-1, -1};
        // A one-point path means the start is the goal. With smoothing, the second point may lie
        // further along than the first turn of the plain path.
        if (!path.empty()) result = path.size() == 1 ? path[0] : path[1];
        if (rx) *rx = static_cast<int16_t>(result.x);
        if (ry) *ry = static_cast<int16_t>(result.y);
    });
}

uintptr_t FindFull(uint64_t handle, int16_t sx, int16_t sy, int16_t gx, int16_t gy, bool dynamic, bool floyd,
                   const char* entry) {
    return Guarded(entry, uintptr_t{0}, [&]() -> uintptr_t {
        const auto path = FindCells(handle, {sx, sy}, {gx, gy}, dynamic, floyd, entry);
        if (path.empty()) return 0;
        const int32_t count = static_cast<int32_t>(path.size());
        // Four bytes for the count and four for each point, so a path of 3 points takes 16 bytes.
        // The values are copied bytewise because the block is a plain byte array.
        auto block = std::make_unique<uint8_t[]>(sizeof(int32_t) + path.size() * 2 * sizeof(int16_t));
        std::memcpy(block.get(), &count, sizeof count);
        for (std::size_t i = 0; i < path.size(); ++i) {
            const int16_t xy[2] = {static_cast<int16_t>(path[i].x), static_cast<int16_t>(path[i].y)};
            std::memcpy(block.get() + sizeof(int32_t) + i * sizeof xy, xy, sizeof xy);
        }
        // Moving the pointer into the registry does not move the array, so this address remains
        // both the key and the data the caller reads.
        const auto address = reinterpret_cast<uintptr_t>(block.get());
        std::lock_guard lock(gPathsMutex);
        Paths().emplace(address, std::move(block));
        return address;
    });
}

void Raycast(uint64_t handle, int16_t sx, int16_t sy, int16_t gx, int16_t gy, uint8_t minObstacle, int16_t* rx,
             int16_t* ry, bool dynamic, const char* entry) {
    GuardedVoid(entry, [&] {
        Cell result{-1, -1};
        if (auto map = Maps().Get(handle, entry)) {
            std::shared_lock lock(map->searchMutex);
            const auto& layer = map->Layer(dynamic);
            const GridView grid{layer.data(), map->width, map->height};
            // Tests raw cell values against the threshold, not just zero against blocked. With
            // `minObstacle` 3, cells of value 0 to 2 are passed; with 0 no cell qualifies and the
            // result stays (-1, -1).
            auto free = [&](int32_t x, int32_t y) { return grid.Inside(x, y) && layer[x + y * grid.width] < minObstacle; };
            if (grid.Inside(gx, gy) && free(sx, sy)) result = Walk(free, {sx, sy}, {gx, gy}, false).first;
        }
        if (rx) *rx = static_cast<int16_t>(result.x);
        if (ry) *ry = static_cast<int16_t>(result.y);
    });
}

// Writes only the staged layer, so it need not wait for running searches and they do not see the
// change. An index outside the map is reported and skipped while the others still count, and a
// length of 0 or less does nothing. The value replaces the one staged before; 0 takes the dynamic
// obstacle away.
void Stage(uint64_t handle, const int32_t* index, int32_t length, uint8_t value, const char* entry) {
    auto map = Maps().Get(handle, entry);
    if (!map) return;
    std::lock_guard lock(map->stageMutex);
    const int64_t cells = static_cast<int64_t>(map->staged.size());
    for (int32_t i = 0; i < length; ++i) {
        if (index[i] < 0 || index[i] >= cells) {
            Report(entry, "cell index outside the map");
            continue;
        }
        map->staged[index[i]] = value;
    }
}

// The file `fileName` names inside the data folder; none for names that
// could leave it, or when no folder is set.
std::optional<std::filesystem::path> DataFile(const char* fileName, const char* entry) {
    const std::string folder = DataFolder();
    if (folder.empty()) {
        Report(entry, "no data folder is set");
        return std::nullopt;
    }
    const std::string name = fileName ? fileName : "";
    bool safe = !name.empty() && name.front() != '/';
    // Checks the name one part at a time. The bound includes size() so that a trailing slash
    // yields a last, empty part: for "a/" the second round starts at 2 and refuses the name.
    // "a/../b" is refused at its second part, while "maps/a.bin" passes.
    for (std::size_t start = 0; safe && start <= name.size();) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        const std::string_view part(name.data() + start, end - start);
        safe = !part.empty() && part != "..";
        start = end + 1;
    }
    if (!safe) {
        Report(entry, "file name refused", name.c_str());
        return std::nullopt;
    }
    return std::filesystem::path(folder) / name;
}

std::shared_ptr<JpsMap> NewMap(const uint8_t* mapData, int32_t width, int32_t height, const char* entry) {
    // Coordinates leave the library as int16_t, hence the limit on each side. It also keeps cell
    // indices within int32_t, as 32767 * 32767 is 1073676289.
    if (!mapData || width < 1 || height < 1 || width > INT16_MAX || height > INT16_MAX) {
        Report(entry, "width and height must be 1 to 32767, with a map");
        return nullptr;
    }
    auto map = std::make_shared<JpsMap>();
    map->width = width;
    map->height = height;
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // The map works on its own copy, so the caller's array is free to change afterwards. Planes
    // are built last, from that copy.
    map->cells.assign(mapData, mapData + count);
    map->merged = map->cells;
    map->applied.assign(count, 0);
    map->staged.assign(count, 0);
    map->cellPlanes = JumpPlanes(GridView{map->cells.data(), width, height});
    return map;
}

uint64_t AddWithTable(std::shared_ptr<JpsMap> map, const uint8_t* table, std::size_t size, const char* entry) {
    std::string why;
    auto read = JumpTable::Read(table, size, GridView{map->cells.data(), map->width, map->height}, why);
    if (!read) {
        Report(entry, why.c_str());
        return 0;
    }
    // The table is attached before the map is given a handle, so no other thread can search a map
    // that is still being set up. A refused table drops the map altogether.
    map->table = std::move(*read);
    return Maps().Add(std::move(map));
}

}  // namespace
}  // namespace Brackwater

using namespace Brackwater;

extern "C" {

void JPS_PreprocessMap(const uint8_t* mapData, int32_t width, int32_t height, const char* fileName,
                       int32_t enableGoalBounding) {
    GuardedVoid("JPS_PreprocessMap", [&] {
        // Built for its argument checks and its copy of the cells; this map never gets a handle
        // and is gone when the call ends.
        auto map = NewMap(mapData, width, height, "JPS_PreprocessMap");
        if (!map) return;
        const auto file = DataFile(fileName, "JPS_PreprocessMap");
        if (!file) return;
        const GridView grid{map->cells.data(), width, height};
        auto table = JumpTable::Compute(grid);
        if (enableGoalBounding) table.ComputeGoalBounds(grid);
        const auto bytes = table.Write(grid);
        // Creates the subfolders of a name such as "maps/a.bin"; folders that already exist are
        // fine, and a failure throws into the guard.
        std::filesystem::create_directories(file->parent_path());
        // Written beside, then renamed: a reader never sees half a table.
        const auto temp = file->string() + ".tmp" + std::to_string(::getpid());
        {
            // The stream lives in its own block so that the file is closed before it is renamed.
            std::ofstream out(temp, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            if (!out) {
                Report("JPS_PreprocessMap", "table not written", temp.c_str());
                return;
            }
        }
        std::filesystem::rename(temp, *file);
    });
}

uint64_t JPS_CreateMap(const uint8_t* mapData, int32_t width, int32_t height, const char* fileName) {
    return Guarded("JPS_CreateMap", uint64_t{0}, [&]() -> uint64_t {
        auto map = NewMap(mapData, width, height, "JPS_CreateMap");
        if (!map) return 0;
        // Without a name the map is complete as it is and searches by scanning. Once a name is
        // given, a missing or refused table yields 0 instead of quietly falling back to the slower
        // search.
        if (!fileName || !*fileName) return Maps().Add(std::move(map));
        const auto file = DataFile(fileName, "JPS_CreateMap");
        if (!file) return 0;
        std::ifstream in(*file, std::ios::binary);
        if (!in) {
            Report("JPS_CreateMap", "table file missing", fileName);
            return 0;
        }
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return AddWithTable(std::move(map), bytes.data(), bytes.size(), "JPS_CreateMap");
    });
}

uint64_t JPS_CreateMapBinary(const uint8_t* mapData, int32_t width, int32_t height, const int8_t* preprocessData) {
    return Guarded("JPS_CreateMapBinary", uint64_t{0}, [&]() -> uint64_t {
        auto map = NewMap(mapData, width, height, "JPS_CreateMapBinary");
        if (!map) return 0;
        if (!preprocessData) return Maps().Add(std::move(map));
        // The caller vouches for the length in the header (the bindings check it).
        const auto* bytes = reinterpret_cast<const uint8_t*>(preprocessData);
        return AddWithTable(std::move(map), bytes, TableLength(bytes), "JPS_CreateMapBinary");
    });
}

void JPS_DeleteMap(uint64_t handle) {
    GuardedVoid("JPS_DeleteMap", [&] { Maps().Remove(handle, "JPS_DeleteMap"); });
}

void JPS_FindPath(uint64_t handle, int16_t sx, int16_t sy, int16_t gx, int16_t gy, int16_t* rx, int16_t* ry) {
    FindFirst(handle, sx, sy, gx, gy, rx, ry, false, false, "JPS_FindPath");
}
void JPS_FindPath_Floyd(uint64_t handle, int16_t sx, int16_t sy, int16_t gx, int16_t gy, int16_t* rx, int16_t* ry) {
    FindFirst(handle, sx, sy, gx, gy, rx, ry, false, true, "JPS_FindPath_Floyd");
}
void JPS_FindPath_Dynamic(uint64_t handle, int16_t sx, int16_t sy, int16_t gx, int16_t gy, int16_t* rx,
                          int16_t* ry) {
    FindFirst(handle, sx, sy, gx, gy, rx, ry, true, false, "JPS_FindPath_Dynamic");
}
void JPS_FindPath_Floyd_Dynamic(uint64_t handle, int16_t sx, int16_t sy, int16_t gx, int16_t gy, int16_t* rx,
                                int16_t* ry) {
    FindFirst(handle, sx, sy, gx, gy, rx, ry, true, true, "JPS_FindPath_Floyd_Dynamic");
}

uintptr_t JPS_FindFullPath(uint64_t handle, int16_t sx, int16_t sy, int16_t gx, int16_t gy) {
    return FindFull(handle, sx, sy, gx, gy, false, false, "JPS_FindFullPath");
}
uintptr_t JPS_FindFullPath_Floyd(uint64_t handle, int16_t sx, int16_t sy, int16_t gx, int16_t gy) {
    return FindFull(handle, sx, sy, gx, gy, false, true, "JPS_FindFullPath_Floyd");
}
uintptr_t JPS_FindFullPath_Dynamic(uint64_t handle, int16_t sx, int16_t sy, int16_t gx, int16_t gy) {
    return FindFull(handle, sx, sy, gx, gy, true, false, "JPS_FindFullPath_Dynamic");
}
uintptr_t JPS_FindFullPath_Floyd_Dynamic(uint64_t handle, int16_t sx, int16_t sy, int16_t gx, int16_t gy) {
    return FindFull(handle, sx, sy, gx, gy, true, true, "JPS_FindFullPath_Floyd_Dynamic");
}

void JPS_FindPathFull_Release(uintptr_t ptr) {
    GuardedVoid("JPS_FindPathFull_Release", [&] {
        // Declared outside the locked block, so the array is freed after the registry is unlocked.
        std::unique_ptr<uint8_t[]> doomed;
        {
            std::lock_guard lock(gPathsMutex);
            auto it = Paths().find(ptr);
            if (it != Paths().end()) {
                doomed = std::move(it->second);
                Paths().erase(it);
            }
        }
        if (!doomed) Report("JPS_FindPathFull_Release", "unknown or released path");
    });
}

void JPS_Raycast(uint64_t handle, int16_t sx, int16_t sy, int16_t gx, int16_t gy, uint8_t minObstacle, int16_t* rx,
                 int16_t* ry) {
    Raycast(handle, sx, sy, gx, gy, minObstacle, rx, ry, false, "JPS_Raycast");
}
void JPS_Raycast_Dynamic(uint64_t handle, int16_t sx, int16_t sy, int16_t gx, int16_t gy, uint8_t minObstacle,
                         int16_t* rx, int16_t* ry) {
    Raycast(handle, sx, sy, gx, gy, minObstacle, rx, ry, true, "JPS_Raycast_Dynamic");
}

void JPS_SetDynamicObstacle(uint64_t handle, int16_t x, int16_t y, uint8_t value) {
    GuardedVoid("JPS_SetDynamicObstacle", [&] {
        auto map = Maps().Get(handle, "JPS_SetDynamicObstacle");
        if (!map) return;
        // The view has no cells because Inside compares coordinates with the size only; Free or
        // CanStep must not be called on it.
        if (!GridView{nullptr, map->width, map->height}.Inside(x, y)) {
            Report("JPS_SetDynamicObstacle", "cell outside the map");
            return;
        }
        // Row-major index as in the map data: at width 100, cell (3, 2) is 203.
        const int32_t index = x + int32_t{y} * map->width;
        Stage(handle, &index, 1, value, "JPS_SetDynamicObstacle");
    });
}

void JPS_SetDynamicObstacles(uint64_t handle, const int32_t* index, int32_t length, uint8_t value) {
    GuardedVoid("JPS_SetDynamicObstacles", [&] {
        if (!index && length > 0) {
            Report("JPS_SetDynamicObstacles", "no index array");
            return;
        }
        Stage(handle, index, length, value, "JPS_SetDynamicObstacles");
    });
}

int32_t JPS_RebuildDynamicObstacle(uint64_t handle) {
    return Guarded("JPS_RebuildDynamicObstacle", int32_t{0}, [&]() -> int32_t {
        auto map = Maps().Get(handle, "JPS_RebuildDynamicObstacle");
        if (!map) return 0;
        // Waits for running searches of this map to finish and holds back new ones, since `merged`
        // is rewritten in place and they read it through raw pointers. The stage lock then keeps
        // the staged values still while they are compared and copied.
        std::unique_lock searches(map->searchMutex);
        std::lock_guard stage(map->stageMutex);
        // Compares the end states, so a value staged and then put back before this call counts as
        // no change.
        if (map->staged == map->applied) return 0;
        map->applied = map->staged;
        // Merging starts from the static cells each time, so an obstacle that has been cleared
        // disappears again. A cell of 0 with dynamic value 3 becomes 3, a cell of 5 stays 5, and a
        // static wall cannot be opened this way.
        for (std::size_t i = 0; i < map->cells.size(); ++i) map->merged[i] = std::max(map->cells[i], map->applied[i]);
        // Must follow the merge, as the planes take their bits from `merged`; otherwise straight
        // jumps and diagonal steps would see different walls.
        map->mergedPlanes = JumpPlanes(GridView{map->merged.data(), map->width, map->height});
        return 1;
    });
}

}  // extern "C"
