/*
 * Owns the per-cell buffers of a grid path finder and turns world or grid-local positions into
 * cells for the search routines in SimplePathfinderCore. Each search takes a fresh record from
 * NextSearch, fills in floored coordinates, runs the core and reads the result back from the
 * record or the path buffer. The buffers are shared by successive searches, so a returned path is
 * overwritten by a later one. Node records are not cleared between searches; the search id tells
 * old ones from new.
 */
#include "gameplay/pathfinding/SimplePathfinder.h"

#include "framework/base/Exceptions.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace EngineFramework::PathFinding {

namespace {

// The product is formed in 64 bits, so 50000 × 50000 is seen as 2500000000 and rejected instead of
// wrapping. The constructor calls this in its initialiser list, so a bad size raises before any
// buffer is allocated.
std::int32_t CheckedCellCount(std::int32_t width, std::int32_t height) {
    if (width <= 0 || height <= 0) throw Framework::FrameworkException("Grid width and height must be positive.");
    const std::int64_t count = std::int64_t{width} * height;
    if (count > std::numeric_limits<std::int32_t>::max()) {
        throw Framework::FrameworkException("Grid has more than 2147483647 cells.");
    }
    return static_cast<std::int32_t>(count);
}

}  // namespace

SimplePathfinder::SimplePathfinder(std::int32_t width, std::int32_t height, ::Engine::Vector2Int gridOffset,
                                   std::span<const bool> walkable, bool defaultWalkable)
    : _gridOffset(gridOffset), _width(width), _height(height), _gridSize(CheckedCellCount(width, height)) {
    const auto cells = static_cast<std::size_t>(_gridSize);
    _nodes = std::make_unique<Node[]>(cells);
    _openListData = std::make_unique<std::int32_t[]>(cells);
    _pathData = std::make_unique<::Engine::Vector2[]>(cells);
    _walkableData = std::make_unique<bool[]>(cells);
    _bfsQueue = std::make_unique<std::int32_t[]>(cells);
    _visitedData = std::make_unique<bool[]>(cells);
    // The flags are copied, so the caller's span need not outlive the constructor. A span of any
    // other length is ignored whole, not used in part.
    if (walkable.size() == cells) std::copy(walkable.begin(), walkable.end(), _walkableData.get());
    else std::fill_n(_walkableData.get(), cells, defaultWalkable);
}

SimplePathfinder::~SimplePathfinder() = default;

// An empty _nodes doubles as the disposed mark that CheckNotDisposed reads.
void SimplePathfinder::Dispose() noexcept {
    _nodes.reset();
    _openListData.reset();
    _pathData.reset();
    _walkableData.reset();
    _bfsQueue.reset();
    _visitedData.reset();
}

void SimplePathfinder::CheckNotDisposed() const {
    if (!_nodes) throw Framework::FrameworkException("The path finder has been disposed.");
}

bool SimplePathfinder::DiagonalNoCheck() const {
    CheckNotDisposed();
    return _diagonalNoCheck;
}

void SimplePathfinder::SetDiagonalNoCheck(bool value) {
    CheckNotDisposed();
    _diagonalNoCheck = value;
}

// Flooring sends -0.25 to cell -1, outside the grid, where a plain cast would give cell 0. The
// upper bound is exclusive because 2147483647 has no exact float; the range test must precede the
// cast, which is undefined for values that do not fit.
bool SimplePathfinder::ToCell(float value, std::int32_t& cell) {
    const float floored = std::floor(value);
    // Also false for NaN.
    if (!(floored >= -2147483648.0f && floored < 2147483648.0f)) return false;
    cell = static_cast<std::int32_t>(floored);
    return true;
}

void SimplePathfinder::SetWalkable(std::int32_t x, std::int32_t y, bool walkable) {
    CheckNotDisposed();
    if (x < 0 || x >= _width || y < 0 || y >= _height) {
        throw Framework::FrameworkException("Cell is outside the grid.");
    }
    // The index cannot overflow: the constructor keeps the cell count within 32 bits.
    _walkableData[static_cast<std::size_t>(x + y * _width)] = walkable;
}

SimplePathfinderCore::PathfinderData SimplePathfinder::NextSearch() {
    CheckNotDisposed();
    const auto cells = static_cast<std::size_t>(_gridSize);
    // Before the id wraps, every record is made stale again so that none
    // looks fresh to a later search with the same id.
    if (_searchId == std::numeric_limits<std::int32_t>::max()) {
        for (std::size_t i = 0; i < cells; ++i) _nodes[i].SearchId = -1;
        _searchId = 1;
    }
    SimplePathfinderCore::PathfinderData data;
    data.Nodes = {_nodes.get(), cells};
    data.Walkable = {_walkableData.get(), cells};
    data.OpenList = {_openListData.get(), cells};
    data.Path = {_pathData.get(), cells};
    data.BfsQueue = {_bfsQueue.get(), cells};
    data.Visited = {_visitedData.get(), cells};
    data.Width = _width;
    data.Height = _height;
    // Ids run from 1 to one below the maximum, so none equals the -1 of an untouched record.
    data.SearchId = _searchId++;
    return data;
}

std::span<const ::Engine::Vector2> SimplePathfinder::FindPath(::Engine::Vector2 start, ::Engine::Vector2 end) {
    SimplePathfinderCore::PathfinderData data = NextSearch();
    if (!ToCell(start.x, data.StartX) || !ToCell(start.y, data.StartY) || !ToCell(end.x, data.EndX) ||
        !ToCell(end.y, data.EndY)) {
        return {};
    }
    SimplePathfinderCore::PerformSearch(data, _gridSize, _gridSize, _diagonalNoCheck);
    // The span views _pathData directly, without a copy.
    return {_pathData.get(), static_cast<std::size_t>(data.PathCount)};
}

bool SimplePathfinder::FindPath(const ::Engine::Vector3& startWorld, const ::Engine::Vector3& endWorld,
                                std::vector<::Engine::Vector3>& list) {
    // Entries already in the list are kept, and nothing is added when no path exists.
    const auto path = FindPath(Transform(startWorld), Transform(endWorld));
    for (const ::Engine::Vector2& point : path) list.push_back(Transform(point));
    return !path.empty();
}

bool SimplePathfinder::NearestWalkableCell(::Engine::Vector2 position, ::Engine::Vector2& centre) {
    SimplePathfinderCore::PathfinderData data = NextSearch();
    if (!ToCell(position.x, data.StartX) || !ToCell(position.y, data.StartY)) return false;
    // The whole grid size is passed as the radius, so the core's own cap of half the shorter side
    // is what ends the search.
    SimplePathfinderCore::FindNearestWalkable(data, _gridSize, _gridSize);
    if (data.NearestFound.x < 0 || data.NearestFound.y < 0) return false;
    centre = {static_cast<float>(data.NearestFound.x) + 0.5f, static_cast<float>(data.NearestFound.y) + 0.5f};
    return true;
}

::Engine::Vector2 SimplePathfinder::FindNearestWalkable(::Engine::Vector2 position) {
    ::Engine::Vector2 centre;
    return NearestWalkableCell(position, centre) ? centre : position;
}

::Engine::Vector3 SimplePathfinder::FindNearestWalkable(const ::Engine::Vector3& position) {
    ::Engine::Vector2 centre;
    if (NearestWalkableCell(Transform(position), centre)) return Transform(centre);
    // The height becomes 0 here too, matching what Transform gives when a cell is found.
    return {position.x, 0.0f, position.z};
}

::Engine::Vector3 SimplePathfinder::Transform(::Engine::Vector2 local) const {
    CheckNotDisposed();
    return {local.x + static_cast<float>(_gridOffset.x), 0.0f, local.y + static_cast<float>(_gridOffset.y)};
}

::Engine::Vector2 SimplePathfinder::Transform(const ::Engine::Vector3& world) const {
    // With offset (10, -5), world (12.5, 3, 1.25) becomes local (2.5, 6.25), which floors to cell
    // (2, 6).
    CheckNotDisposed();
    return {world.x - static_cast<float>(_gridOffset.x), world.z - static_cast<float>(_gridOffset.y)};
}

}  // namespace EngineFramework::PathFinding
