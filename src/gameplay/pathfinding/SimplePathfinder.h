#pragma once

#include "gameplay/pathfinding/SimplePathfinderCore.h"
#include "platform/engine/math/Vector2.h"
#include "platform/engine/math/Vector2Int.h"
#include "platform/engine/math/Vector3.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace EngineFramework::PathFinding {

// A* with eight neighbours on a grid of walkable cells lying on the ground
// plane: grid x is world x, grid y is world z, shifted by the grid offset.
// Every buffer is allocated once, in the constructor, and holds one entry
// per cell, so searches never allocate and paths of any length come back
// whole. One thread at a time.
class SimplePathfinder {
public:
    using Node = SimplePathfinderNode;

    // `walkable` is used when it holds one flag per cell (index x + y × width);
    // otherwise every cell is `defaultWalkable`. A width or height ≤ 0, or
    // more than 2^31 − 1 cells, raises FrameworkException.
    SimplePathfinder(std::int32_t width, std::int32_t height, ::Engine::Vector2Int gridOffset,
                     std::span<const bool> walkable, bool defaultWalkable);
    ~SimplePathfinder();
    SimplePathfinder(const SimplePathfinder&) = delete;
    SimplePathfinder& operator=(const SimplePathfinder&) = delete;

    // True (the default): diagonal steps may cut corners.
    bool DiagonalNoCheck() const;
    void SetDiagonalNoCheck(bool value);

    // A cell outside the grid raises FrameworkException.
    void SetWalkable(std::int32_t x, std::int32_t y, bool walkable);

    // Grid-local positions; the cell centres from start to end, empty when
    // there is no path. Valid until the next search or Dispose.
    std::span<const ::Engine::Vector2> FindPath(::Engine::Vector2 start, ::Engine::Vector2 end);
    // World positions; appends the path (height 0) to `list` and says
    // whether there was one.
    bool FindPath(const ::Engine::Vector3& startWorld, const ::Engine::Vector3& endWorld,
                  std::vector<::Engine::Vector3>& list);

    // The centre of the first walkable cell in rings around `position`'s
    // cell, or `position` when there is none within min(width, height) / 2
    // rings.
    ::Engine::Vector2 FindNearestWalkable(::Engine::Vector2 position);
    ::Engine::Vector3 FindNearestWalkable(const ::Engine::Vector3& position);

    ::Engine::Vector3 Transform(::Engine::Vector2 local) const;
    ::Engine::Vector2 Transform(const ::Engine::Vector3& world) const;

    // Frees every buffer; harmless twice. Every other call afterwards raises
    // FrameworkException.
    void Dispose() noexcept;

protected:
    // The data record of one search call, with the next search id taken.
    SimplePathfinderCore::PathfinderData NextSearch();
    void CheckNotDisposed() const;
    bool NearestWalkableCell(::Engine::Vector2 position, ::Engine::Vector2& centre);
    // Flooring of a grid-local coordinate; false when it is not a number,
    // infinite or beyond 32 bits, which count as outside the grid.
    static bool ToCell(float value, std::int32_t& cell);

    ::Engine::Vector2Int _gridOffset;
    std::int32_t _width;
    std::int32_t _height;
    std::int32_t _gridSize;
    std::unique_ptr<Node[]> _nodes;
    std::unique_ptr<std::int32_t[]> _openListData;
    std::unique_ptr<::Engine::Vector2[]> _pathData;
    std::unique_ptr<bool[]> _walkableData;
    std::unique_ptr<std::int32_t[]> _bfsQueue;
    std::unique_ptr<bool[]> _visitedData;
    std::int32_t _searchId = 1;
    bool _diagonalNoCheck = true;
};

}  // namespace EngineFramework::PathFinding
