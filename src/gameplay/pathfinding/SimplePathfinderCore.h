#pragma once

#include "platform/engine/math/Vector2.h"
#include "platform/engine/math/Vector2Int.h"

#include <array>
#include <cstdint>
#include <span>
#include <utility>

namespace EngineFramework::PathFinding {

// The search record of one cell. Costs are 64-bit: a 32-bit G overflows
// past about 214,000 straight steps.
struct SimplePathfinderNode {
    std::int64_t G = 0;
    std::int64_t H = 0;
    std::int32_t Parent = -1;
    std::int32_t SearchId = -1;  // the search that last initialised it; -1 never
    std::int32_t HeapIndex = -1;
    bool IsClosed = false;
};

// The search routines: they touch only the buffers and scalars of one
// search record, never allocate and never fail.
class SimplePathfinderCore {
public:
    struct PathfinderData {
        std::span<SimplePathfinderNode> Nodes;
        std::span<const bool> Walkable;
        std::span<std::int32_t> OpenList;
        std::span<::Engine::Vector2> Path;
        std::span<std::int32_t> BfsQueue;
        std::span<bool> Visited;
        std::int32_t Width = 0;
        std::int32_t Height = 0;
        std::int32_t StartX = 0;
        std::int32_t StartY = 0;
        std::int32_t EndX = 0;
        std::int32_t EndY = 0;
        std::int32_t SearchId = 0;
        std::int32_t OpenListCount = 0;
        std::int32_t PathCount = 0;
        ::Engine::Vector2Int NearestFound{-1, -1};
    };

    static constexpr std::int32_t StraightCost = 10000;
    static constexpr std::int32_t DiagonalCost = 14142;
    // N, NE, E, SE, S, SW, W, NW: also the order in which neighbours are met.
    static constexpr std::array<::Engine::Vector2Int, 8> Directions = {{
        {0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1},
    }};

    // A* from the start to the end cell; the path (cell centres, start to
    // end) is left in Path[0, PathCount). The buffers hold one entry per
    // cell, so the capacities are not consulted.
    static void PerformSearch(PathfinderData& data, std::int32_t openListCapacity, std::int32_t pathCapacity,
                              bool diagonalNoCheck);
    // The first walkable cell in rings around the start cell, or (-1, -1).
    static void FindNearestWalkable(PathfinderData& data, std::int32_t maxSearchRadius, std::int32_t gridSize);

private:
    static void Search(PathfinderData& data, bool diagonalNoCheck);
    static void ProcessNeighbor(PathfinderData& data, std::int32_t current, std::int32_t nx, std::int32_t ny,
                                ::Engine::Vector2Int direction, bool diagonalNoCheck);
    template <std::size_t... I>
    static void VisitAll(PathfinderData& data, std::int32_t current, std::int32_t x, std::int32_t y,
                         bool diagonalNoCheck, std::index_sequence<I...>);
    static void BuildPath(PathfinderData& data, std::int32_t endIndex);
    static std::int32_t GridToIndex(const PathfinderData& data, std::int32_t x, std::int32_t y);
    static bool IsInBounds(const PathfinderData& data, std::int32_t x, std::int32_t y);
    static bool IsDiagonal(::Engine::Vector2Int direction);
    static std::int64_t CalculateHeuristic(std::int32_t x, std::int32_t y, std::int32_t endX, std::int32_t endY);
    static std::int64_t CalculateHeuristicFromIndex(const PathfinderData& data, std::int32_t index);
    static void HeapPush(PathfinderData& data, std::int32_t index);
    static std::int32_t HeapPop(PathfinderData& data);
    static void HeapifyUp(PathfinderData& data, std::int32_t position);
    static void HeapifyDown(PathfinderData& data, std::int32_t position);
    // True when the node at heap position a has a strictly lower F than b's.
    static bool CompareNodes(const PathfinderData& data, std::int32_t a, std::int32_t b);
    static void SwapNodes(PathfinderData& data, std::int32_t a, std::int32_t b);
};

}  // namespace EngineFramework::PathFinding
