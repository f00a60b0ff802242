/*
 * Runs A* over a grid with a binary heap of cell indices ordered by G + H, and a breadth-first
 * ring search for the nearest open cell. Search pops the cheapest cell, ProcessNeighbor lowers the
 * costs around it and pushes or lifts cells in the heap, and BuildPath follows the parent links
 * back once the end is popped. Node records outlive a search and are reset when first met, by
 * comparing their SearchId, so the caller must supply an id that no record still carries from
 * before.
 */
#include "gameplay/pathfinding/SimplePathfinderCore.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <utility>

namespace EngineFramework::PathFinding {

// The routines are inline: in position-independent code an out-of-line one
// could be interposed, and the search would call each per neighbour.

inline std::int32_t SimplePathfinderCore::GridToIndex(const PathfinderData& data, std::int32_t x, std::int32_t y) {
    // Row by row: in a grid 10 wide, (3, 2) is index 23, and 23 % 10 and 23 / 10 give the cell
    // back. Needs a cell in bounds.
    return x + y * data.Width;
}

// Has to come before GridToIndex, since (-1, 2) in a grid 10 wide would otherwise alias index 19,
// the end of the row before.
inline bool SimplePathfinderCore::IsInBounds(const PathfinderData& data, std::int32_t x, std::int32_t y) {
    return x >= 0 && x < data.Width && y >= 0 && y < data.Height;
}

inline bool SimplePathfinderCore::IsDiagonal(::Engine::Vector2Int direction) { return direction.x != 0 && direction.y != 0; }

// The exact cost on an open grid: diagonals cover the shorter distance, straight steps the rest.
// For dx 5 and dy 2 that is 3 × 10000 + 2 × 14142 = 58284. It never overestimates, and one step
// never lowers it by more than the step costs, which lets closed cells stay closed. Widening
// before the subtraction avoids 32-bit overflow.
inline std::int64_t SimplePathfinderCore::CalculateHeuristic(std::int32_t x, std::int32_t y, std::int32_t endX,
                                                      std::int32_t endY) {
    const std::int64_t dx = std::llabs(std::int64_t{x} - endX);
    const std::int64_t dy = std::llabs(std::int64_t{y} - endY);
    const std::int64_t low = std::min(dx, dy);
    return StraightCost * (std::max(dx, dy) - low) + DiagonalCost * low;
}

inline std::int64_t SimplePathfinderCore::CalculateHeuristicFromIndex(const PathfinderData& data, std::int32_t index) {
    return CalculateHeuristic(index % data.Width, index / data.Width, data.EndX, data.EndY);
}

inline bool SimplePathfinderCore::CompareNodes(const PathfinderData& data, std::int32_t a, std::int32_t b) {
    const SimplePathfinderNode& na = data.Nodes[static_cast<std::size_t>(data.OpenList[static_cast<std::size_t>(a)])];
    const SimplePathfinderNode& nb = data.Nodes[static_cast<std::size_t>(data.OpenList[static_cast<std::size_t>(b)])];
    return na.G + na.H < nb.G + nb.H;
}

// ia and ib refer to the slots, so after the swap they name the new occupants, and each node
// records the slot it now holds.
inline void SimplePathfinderCore::SwapNodes(PathfinderData& data, std::int32_t a, std::int32_t b) {
    std::int32_t& ia = data.OpenList[static_cast<std::size_t>(a)];
    std::int32_t& ib = data.OpenList[static_cast<std::size_t>(b)];
    std::swap(ia, ib);
    data.Nodes[static_cast<std::size_t>(ia)].HeapIndex = a;
    data.Nodes[static_cast<std::size_t>(ib)].HeapIndex = b;
}

// The sifts carry the moving entry in a hole instead of swapping it level by
// level: the same comparisons and the same final places, one write a level.
inline void SimplePathfinderCore::HeapifyUp(PathfinderData& data, std::int32_t position) {
    // Expects the heap to be in order except that this entry may be too cheap for its place.
    const std::int32_t moving = data.OpenList[static_cast<std::size_t>(position)];
    const SimplePathfinderNode& node = data.Nodes[static_cast<std::size_t>(moving)];
    const std::int64_t f = node.G + node.H;
    while (position > 0) {
        const std::int32_t parent = (position - 1) / 2;
        const std::int32_t above = data.OpenList[static_cast<std::size_t>(parent)];
        const SimplePathfinderNode& other = data.Nodes[static_cast<std::size_t>(above)];
        // Strictly lower, so an entry that ties with its parent stays below it.
        if (!(f < other.G + other.H)) break;
        data.OpenList[static_cast<std::size_t>(position)] = above;
        data.Nodes[static_cast<std::size_t>(above)].HeapIndex = position;
        position = parent;
    }
    data.OpenList[static_cast<std::size_t>(position)] = moving;
    data.Nodes[static_cast<std::size_t>(moving)].HeapIndex = position;
}

// Expects both subtrees to be in order and only this entry to be possibly too dear for its place.
inline void SimplePathfinderCore::HeapifyDown(PathfinderData& data, std::int32_t position) {
    const std::int32_t moving = data.OpenList[static_cast<std::size_t>(position)];
    const SimplePathfinderNode& node = data.Nodes[static_cast<std::size_t>(moving)];
    const std::int64_t f = node.G + node.H;
    auto fAt = [&data](std::int32_t at) {
        const SimplePathfinderNode& n =
            data.Nodes[static_cast<std::size_t>(data.OpenList[static_cast<std::size_t>(at)])];
        return n.G + n.H;
    };
    for (;;) {
        // The hole's slot holds an outdated index after the first level, so the children are
        // compared with the saved f and not with what the slot says.
        std::int32_t candidate = position;
        std::int64_t candidateF = f;
        const std::int32_t left = 2 * position + 1;
        const std::int32_t right = left + 1;
        if (left < data.OpenListCount) {
            const std::int64_t leftF = fAt(left);
            if (leftF < candidateF) {
                candidate = left;
                candidateF = leftF;
            }
        }
        // The right child must beat the left one strictly, so a tie between them goes to the left.
        if (right < data.OpenListCount && fAt(right) < candidateF) candidate = right;
        if (candidate == position) break;
        const std::int32_t below = data.OpenList[static_cast<std::size_t>(candidate)];
        data.OpenList[static_cast<std::size_t>(position)] = below;
        data.Nodes[static_cast<std::size_t>(below)].HeapIndex = position;
        position = candidate;
    }
    data.OpenList[static_cast<std::size_t>(position)] = moving;
    data.Nodes[static_cast<std::size_t>(moving)].HeapIndex = position;
}

// A cell is pushed only while its HeapIndex is negative and it is not closed, so it enters once
// per search and the list never outgrows one entry per cell.
inline void SimplePathfinderCore::HeapPush(PathfinderData& data, std::int32_t index) {
    const std::int32_t position = data.OpenListCount++;
    data.OpenList[static_cast<std::size_t>(position)] = index;
    data.Nodes[static_cast<std::size_t>(index)].HeapIndex = position;
    HeapifyUp(data, position);
}

// Needs a heap that is not empty. The last entry takes the root's place and sinks; the count drops
// before the sift so that the vacated slot is not read as a child.
inline std::int32_t SimplePathfinderCore::HeapPop(PathfinderData& data) {
    const std::int32_t top = data.OpenList[0];
    if (data.OpenListCount > 1) {
        data.OpenList[0] = data.OpenList[static_cast<std::size_t>(data.OpenListCount - 1)];
        data.Nodes[static_cast<std::size_t>(data.OpenList[0])].HeapIndex = 0;
    }
    --data.OpenListCount;
    if (data.OpenListCount > 0) HeapifyDown(data, 0);
    // Marks the cell as out of the heap, which ProcessNeighbor reads to choose between a push and
    // a sift.
    data.Nodes[static_cast<std::size_t>(top)].HeapIndex = -1;
    return top;
}

// Always inlined: the inner-cell visit then sees each direction as a constant.
[[gnu::always_inline]] inline void SimplePathfinderCore::ProcessNeighbor(PathfinderData& data, std::int32_t current,
                                                                         std::int32_t nx, std::int32_t ny,
                                                                         ::Engine::Vector2Int direction,
                                                                         bool diagonalNoCheck) {
    const std::int32_t index = GridToIndex(data, nx, ny);
    if (!data.Walkable[static_cast<std::size_t>(index)]) return;
    const bool diagonal = IsDiagonal(direction);
    // Stepping from (2, 3) by (1, 1) to (3, 4) checks (2, 4) and (3, 3). Both mix coordinates of
    // two cells in bounds, so they need no bounds check of their own.
    if (!diagonalNoCheck && diagonal) {
        // No corner may be cut: both cells beside the step must be open.
        if (!data.Walkable[static_cast<std::size_t>(GridToIndex(data, nx - direction.x, ny))] ||
            !data.Walkable[static_cast<std::size_t>(GridToIndex(data, nx, ny - direction.y))]) {
            return;
        }
    }
    SimplePathfinderNode& node = data.Nodes[static_cast<std::size_t>(index)];
    // First meeting in this search: the record still holds another search's values. The maximal G
    // makes any real cost an improvement, so the cell is sure to be pushed below.
    if (node.SearchId != data.SearchId) {
        node.G = std::numeric_limits<std::int64_t>::max();
        node.H = CalculateHeuristic(nx, ny, data.EndX, data.EndY);
        node.Parent = -1;
        node.IsClosed = false;
        node.SearchId = data.SearchId;
        node.HeapIndex = -1;
    } else if (node.IsClosed) {
        // With this heuristic a popped cell already has its lowest cost, so it is never reopened.
        return;
    }
    const std::int64_t cost = data.Nodes[static_cast<std::size_t>(current)].G + (diagonal ? DiagonalCost : StraightCost);
    // An equal cost keeps the earlier parent.
    if (cost >= node.G) return;
    node.G = cost;
    node.Parent = current;
    // H is fixed within a search and G has just dropped, so an entry already in the heap can only
    // move up.
    if (node.HeapIndex < 0) HeapPush(data, index);
    else HeapifyUp(data, node.HeapIndex);
}

// The comma fold runs left to right, so neighbours are met in the order of Directions, as in the
// border loop. The order matters because it decides which of several equally cheap paths is kept.
template <std::size_t... I>
inline void SimplePathfinderCore::VisitAll(PathfinderData& data, std::int32_t current, std::int32_t x, std::int32_t y,
                                           bool diagonalNoCheck, std::index_sequence<I...>) {
    (ProcessNeighbor(data, current, x + Directions[I].x, y + Directions[I].y, Directions[I], diagonalNoCheck), ...);
}

// Parents lead from the end to the start, so a first walk counts the cells and a second fills Path
// from the back. For three cells the slots are written 2, 1, 0. The walk stops at the start cell,
// whose Parent is -1.
void SimplePathfinderCore::BuildPath(PathfinderData& data, std::int32_t endIndex) {
    std::int32_t count = 0;
    for (std::int32_t at = endIndex; at != -1; at = data.Nodes[static_cast<std::size_t>(at)].Parent) ++count;
    data.PathCount = count;
    std::int32_t position = count - 1;
    for (std::int32_t at = endIndex; at != -1; at = data.Nodes[static_cast<std::size_t>(at)].Parent) {
        data.Path[static_cast<std::size_t>(position--)] = {static_cast<float>(at % data.Width) + 0.5f,
                                                           static_cast<float>(at / data.Width) + 0.5f};
    }
}

void SimplePathfinderCore::PerformSearch(PathfinderData& caller, std::int32_t, std::int32_t, bool diagonalNoCheck) {
    // A copy of the caller's record: stores into the nodes cannot alias its
    // fields, so the loop keeps them in registers.
    PathfinderData data = caller;
    Search(data, diagonalNoCheck);
    // The spans in the copy view the caller's buffers, so nodes and path are already in place;
    // only these two counts have to be carried back.
    caller.OpenListCount = data.OpenListCount;
    caller.PathCount = data.PathCount;
}

void SimplePathfinderCore::Search(PathfinderData& data, bool diagonalNoCheck) {
    // The bounds tests come first so that Walkable is never indexed with a cell outside the grid.
    if (!IsInBounds(data, data.StartX, data.StartY) || !IsInBounds(data, data.EndX, data.EndY) ||
        !data.Walkable[static_cast<std::size_t>(GridToIndex(data, data.StartX, data.StartY))] ||
        !data.Walkable[static_cast<std::size_t>(GridToIndex(data, data.EndX, data.EndY))]) {
        data.PathCount = 0;
        return;
    }
    data.OpenListCount = 0;
    data.PathCount = 0;
    const std::int32_t start = GridToIndex(data, data.StartX, data.StartY);
    const std::int32_t end = GridToIndex(data, data.EndX, data.EndY);
    // The start is set up by hand because ProcessNeighbor would leave it no cost of 0. Its stamp
    // also keeps neighbours from treating it as new.
    SimplePathfinderNode& first = data.Nodes[static_cast<std::size_t>(start)];
    first.G = 0;
    first.H = CalculateHeuristic(data.StartX, data.StartY, data.EndX, data.EndY);
    first.Parent = -1;
    first.IsClosed = false;
    first.SearchId = data.SearchId;
    first.HeapIndex = -1;
    HeapPush(data, start);
    while (data.OpenListCount > 0) {
        const std::int32_t current = HeapPop(data);
        // Tested when popped, not when first reached, because a cheaper way to the end may still
        // turn up while it waits in the heap. When start and end are the same cell, the first pop
        // yields a path of one cell.
        if (current == end) {
            BuildPath(data, end);
            return;
        }
        data.Nodes[static_cast<std::size_t>(current)].IsClosed = true;
        const std::int32_t x = current % data.Width;
        const std::int32_t y = current / data.Width;
        // A grid one or two cells wide or high has no inner cells and always takes the checked
        // loop.
        if (x > 0 && y > 0 && x + 1 < data.Width && y + 1 < data.Height) {
            // Away from the border every neighbour is in bounds; with the
            // direction a constant each visit loses its branches on it.
            VisitAll(data, current, x, y, diagonalNoCheck, std::make_index_sequence<Directions.size()>{});
        } else {
            for (const ::Engine::Vector2Int& d : Directions) {
                if (IsInBounds(data, x + d.x, y + d.y))
                    ProcessNeighbor(data, current, x + d.x, y + d.y, d, diagonalNoCheck);
            }
        }
    }
    // The heap ran dry without popping the end, so the end cannot be reached.
    data.PathCount = 0;
}

// Spreads through blocked cells in all eight directions, so layer n holds the cells n steps away
// with diagonals counted as one. Nearest therefore means fewest rings, not the shortest straight
// distance.
void SimplePathfinderCore::FindNearestWalkable(PathfinderData& data, std::int32_t maxSearchRadius, std::int32_t) {
    data.NearestFound = {-1, -1};
    if (!IsInBounds(data, data.StartX, data.StartY)) return;
    const std::int32_t start = GridToIndex(data, data.StartX, data.StartY);
    if (data.Walkable[static_cast<std::size_t>(start)]) {
        data.NearestFound = {data.StartX, data.StartY};
        return;
    }
    // These flags carry no search id, so each call that gets this far clears the whole grid.
    std::fill(data.Visited.begin(), data.Visited.end(), false);
    std::size_t head = 0;
    std::size_t tail = 0;
    data.BfsQueue[tail++] = start;
    data.Visited[static_cast<std::size_t>(start)] = true;
    // A 10 × 7 grid allows 3 rings. A grid one cell wide allows none, so only the start cell
    // itself can be found.
    const std::int32_t limit = std::max(0, std::min(maxSearchRadius, std::min(data.Width, data.Height) / 2));
    for (std::int32_t layers = 0; head < tail; ++layers) {
        if (layers == limit) return;
        // Fixes the end of the current ring before its cells append the next one to the same
        // queue.
        const std::size_t layerEnd = tail;
        for (; head < layerEnd; ++head) {
            const std::int32_t cell = data.BfsQueue[head];
            const std::int32_t x = cell % data.Width;
            const std::int32_t y = cell / data.Width;
            for (const ::Engine::Vector2Int& d : Directions) {
                const std::int32_t nx = x + d.x;
                const std::int32_t ny = y + d.y;
                if (!IsInBounds(data, nx, ny)) continue;
                const std::int32_t next = GridToIndex(data, nx, ny);
                if (data.Visited[static_cast<std::size_t>(next)]) continue;
                // Marked when met, not when expanded, so no cell is queued twice and the queue
                // fits in one slot per cell.
                data.Visited[static_cast<std::size_t>(next)] = true;
                if (data.Walkable[static_cast<std::size_t>(next)]) {
                    // Within a ring the first hit wins, following queue order and then Directions,
                    // even if another cell is closer in a straight line.
                    data.NearestFound = {nx, ny};
                    return;
                }
                data.BfsQueue[tail++] = next;
            }
        }
    }
}

}  // namespace EngineFramework::PathFinding
