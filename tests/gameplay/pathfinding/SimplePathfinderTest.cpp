/*
 * Checks SimplePathfinder in two ways: against small grids whose answers are worked out by hand,
 * and against independent answers on larger maps. The hand-worked tests build a Grid from rows of
 * text and compare the exact points returned, including ties, misuse and calls after disposal.
 * Further tests reuse one finder over many searches, because records left by an earlier search
 * must not influence a later one. The last test generates map and scenario files with a script,
 * reads them back, and compares path lengths with the listed optima and with PlainAStar.
 */
#include "gameplay/pathfinding/SimplePathfinder.h"

#include "framework/base/Exceptions.h"
#include "gameplay/pathfinding/GridBenchmarkFiles.h"
#include "gameplay/pathfinding/PlainAStar.h"
#include "support/Command.h"
#include "support/TempFolder.h"
#include "support/Throws.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace EngineFramework::PathFinding {
namespace {

using ::Engine::Vector2;
using ::Engine::Vector2Int;
using ::Engine::Vector3;
using Framework::Testing::MessageOf;
using PathFindingTesting::GridMap;

// std::span has no operator==, so paths are copied into vectors that the assertions can compare
// and print.
std::vector<Vector2> Points(std::span<const Vector2> path) { return {path.begin(), path.end()}; }

// A grid from rows of '.' and '@', the first row being y = 0.
struct Grid {
    // The first row sets the width, so there must be at least one row and none may be shorter than
    // the first.
    explicit Grid(std::vector<std::string> rows) : width(static_cast<int>(rows[0].size())), height(static_cast<int>(rows.size())) {
        flags = std::make_unique<bool[]>(static_cast<std::size_t>(width * height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) flags[static_cast<std::size_t>(x + y * width)] = rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == '.';
    }
    // The span covers exactly width × height flags, so the finder takes the flags and not the
    // default given as the last argument.
    SimplePathfinder Finder(Vector2Int offset = {}) const {
        return SimplePathfinder(width, height, offset, {flags.get(), static_cast<std::size_t>(width * height)}, false);
    }
    int width;
    int height;
    std::unique_ptr<bool[]> flags;
};

// Expected points are cell centres, start and end included; an empty `path` means that no path may
// be found.
struct PathCase {
    const char* name;
    std::vector<std::string> rows;
    Vector2 start;
    Vector2 end;
    bool diagonalNoCheck;
    std::vector<Vector2> path;
};

TEST(SimplePathfinderTest, PathsOnSmallGrids) {
    // Positions are floored to cells: {2.9, 3.1} to {2.0, 0.99} runs from cell (2, 3) to (2, 0),
    // hence four points. Flooring also matters left of the grid, where -0.5 must become -1 and be
    // refused, while truncation would give the valid column 0. The NaN, infinite and 3e9 cases
    // have no 32-bit cell at all and must give an empty path.
    const std::vector<PathCase> cases = {
        {"open 3x3 diagonal", {"...", "...", "..."}, {0, 0}, {2, 2}, true, {{0.5f, 0.5f}, {1.5f, 1.5f}, {2.5f, 2.5f}}},
        {"start equals end", {"...", "..."}, {1.2f, 1.7f}, {1.9f, 1.1f}, true, {{1.5f, 1.5f}}},
        {"squeeze cutting the corner", {".@", "@."}, {0, 0}, {1, 1}, true, {{0.5f, 0.5f}, {1.5f, 1.5f}}},
        {"squeeze without corner cutting", {".@", "@."}, {0, 0}, {1, 1}, false, {}},
        {"coordinates are floored", {"....", "....", "....", "...."}, {2.9f, 3.1f}, {2.0f, 0.99f},
         true, {{2.5f, 3.5f}, {2.5f, 2.5f}, {2.5f, 1.5f}, {2.5f, 0.5f}}},
        {"start left of the grid", {"...", "..."}, {-0.5f, 0}, {1, 1}, true, {}},
        {"end above the grid", {"...", "..."}, {0, 0}, {1, 2}, true, {}},
        {"blocked start", {"@..", "..."}, {0, 0}, {2, 1}, true, {}},
        {"blocked end", {"..@", "..."}, {0, 0}, {2, 0}, true, {}},
        {"walled off", {".@.", ".@.", ".@."}, {0, 0}, {2, 2}, true, {}},
        {"not a number", {"...", "..."}, {std::nanf(""), 0}, {1, 1}, true, {}},
        {"infinite", {"...", "..."}, {0, 0}, {std::numeric_limits<float>::infinity(), 1}, true, {}},
        {"beyond 32 bits", {"...", "..."}, {0, 0}, {3e9f, 1}, true, {}},
        // From (0,0) east to (3,0) past a pillar at (1,1): the straight run
        // (30000) is the only path of least cost.
        {"ties in a corridor", {"....", ".@..", "...."}, {0, 0}, {3, 0}, true,
         {{0.5f, 0.5f}, {1.5f, 0.5f}, {2.5f, 0.5f}, {3.5f, 0.5f}}},
        // From (0,0) to (2,1) on open ground, worked by hand: (1,1) and (1,0)
        // tie at F 24142; NE is pushed before E, so (1,1) pops first and
        // reaches (2,1) at G 24142; the later equal offer from (1,0) keeps
        // that parent.
        {"ties in the open", {"...", "..."}, {0, 0}, {2, 1}, true, {{0.5f, 0.5f}, {1.5f, 1.5f}, {2.5f, 1.5f}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Grid grid(c.rows);
        SimplePathfinder finder = grid.Finder();
        // The two squeeze cases share a grid and differ just in this switch: true lets a diagonal
        // pass between two blocked cells, false refuses it.
        finder.SetDiagonalNoCheck(c.diagonalNoCheck);
        EXPECT_EQ(Points(finder.FindPath(c.start, c.end)), c.path);
    }
}

TEST(SimplePathfinderTest, WorldPathsAndTransforms) {
    Grid grid({"...", "...", "..."});
    // The offset moves grid x to world x and grid y to world z: (1.5, 2.5) becomes x = 1.5 + 10 =
    // 11.5 and z = 2.5 - 20 = -17.5. Height is 0 on the way out and dropped on the way back.
    SimplePathfinder finder = grid.Finder({10, -20});
    EXPECT_EQ(finder.Transform(Vector2{1.5f, 2.5f}), (Vector3{11.5f, 0, -17.5f}));
    EXPECT_EQ(finder.Transform(Vector3{11.5f, 7, -17.5f}), (Vector2{1.5f, 2.5f}));

    std::vector<Vector3> list = {{1, 2, 3}};
    EXPECT_TRUE(finder.FindPath(Vector3{10, 5, -20}, Vector3{12.2f, 0, -17.1f}, list));
    // The points are appended behind what the list already held. The goal (12.2, -17.1) is (2.2,
    // 2.9) in grid terms, so the path ends at the centre of cell (2, 2).
    EXPECT_EQ(list, (std::vector<Vector3>{{1, 2, 3}, {10.5f, 0, -19.5f}, {11.5f, 0, -18.5f}, {12.5f, 0, -17.5f}}));
    // No path: false, and the list stays as it was.
    EXPECT_FALSE(finder.FindPath(Vector3{10, 0, -20}, Vector3{13.5f, 0, -20}, list));
    // World x 13.5 is 3.5 in the grid, which is column 3 of a grid whose last column is 2, so the
    // goal was outside.
    EXPECT_EQ(list.size(), 4u);
}

TEST(SimplePathfinderTest, NearestWalkableCell) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        Vector2 position;
        Vector2 expected;
    };
    // A hit gives the centre of the cell found, while a failed search gives the position back
    // unchanged, not its cell centre. The rows are listed from y = 0 upwards, so in the tie case
    // the open cell in the fourth row is the one at y = 3.
    const std::vector<Case> cases = {
        {"walkable cell gives its centre", {"...", "...", "..."}, {1.2f, 2.7f}, {1.5f, 2.5f}},
        {"first ring, first in direction order", {"@@@@@", "@@@@@", "@@@.@", "@@@@@", "@@@@@"}, {2.5f, 2.5f}, {3.5f, 2.5f}},
        // Two open cells in the first ring: N (2,3) is met before SW (1,1).
        {"a tie in one ring", {"@@@@@", "@.@@@", "@@@@@", "@@.@@", "@@@@@"}, {2.5f, 2.5f}, {2.5f, 3.5f}},
        {"second ring", {".@@@@", "@@@@@", "@@@@@", "@@@@@", "@@@@@"}, {2.5f, 2.5f}, {0.5f, 0.5f}},
        // min(5, 4) / 2 = 2 rings: a cell 3 rings away is not found.
        {"beyond the ring limit", {"@@@@@", "@@@@@", "@@@@@", "@@@@."}, {0.5f, 0.5f}, {0.5f, 0.5f}},
        {"outside the grid", {"...", "..."}, {-1.0f, 0.5f}, {-1.0f, 0.5f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Grid grid(c.rows);
        SimplePathfinder finder = grid.Finder();
        EXPECT_EQ(finder.FindNearestWalkable(c.position), c.expected);
    }
    Grid blocked({"@@@", "@@@"});
    SimplePathfinder finder = blocked.Finder({5, 5});
    // With every cell blocked, x and z come back as given, yet the height is still set to 0.
    EXPECT_EQ(finder.FindNearestWalkable(Vector3{6.25f, 3.0f, 5.75f}), (Vector3{6.25f, 0, 5.75f}));
    finder.SetWalkable(2, 0, true);
    // World (6.25, 5.75) is in cell (1, 0). The cell just opened, (2, 0), is its neighbour, and
    // its centre (2.5, 0.5) plus the offset of 5 gives (7.5, 5.5).
    EXPECT_EQ(finder.FindNearestWalkable(Vector3{6.25f, 3.0f, 5.75f}), (Vector3{7.5f, 0, 5.5f}));
}

TEST(SimplePathfinderTest, ConstructionAndMisuse) {
    // Six flags fit the 3 × 2 grid further down but not the 2 × 2 one. Read as 3 × 2 they form the
    // rows ".@." and "@.@".
    const bool flags[] = {true, false, true, false, true, false};
    // A wrong-length array is ignored: every cell takes the default.
    SimplePathfinder ignored(2, 2, {}, flags, false);
    EXPECT_TRUE(ignored.FindPath(Vector2{0, 0}, Vector2{1, 1}).empty());
    // An empty array has the wrong length too, so this is the short way to a fully open grid.
    SimplePathfinder open(2, 2, {}, {}, true);
    EXPECT_EQ(open.FindPath(Vector2{0, 0}, Vector2{1, 1}).size(), 2u);
    SimplePathfinder copied(3, 2, {}, flags, false);
    // Both steps squeeze diagonally between blocked cells, which shows that cutting corners is
    // allowed until SetDiagonalNoCheck(false) is called.
    EXPECT_EQ(Points(copied.FindPath(Vector2{0, 0}, Vector2{2, 0})), (std::vector<Vector2>{{0.5f, 0.5f}, {1.5f, 1.5f}, {2.5f, 0.5f}}));

    // 65536 × 65536 is 2^32, which becomes 0 in 32-bit arithmetic, so the size has to be checked
    // without wrapping.
    for (auto [w, h] : std::vector<std::pair<int, int>>{{0, 4}, {4, -1}, {65536, 65536}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        EXPECT_THROW(SimplePathfinder(w, h, {}, {}, true), Framework::FrameworkException);
    }
    // Each coordinate needs its own check: in this 2 × 2 grid (2, 0) computes to index 2, which is
    // the valid cell (0, 1).
    EXPECT_EQ(MessageOf([&] { open.SetWalkable(2, 0, false); }), "Cell is outside the grid.");
    EXPECT_EQ(MessageOf([&] { open.SetWalkable(0, -1, false); }), "Cell is outside the grid.");

    // A second Dispose must be harmless; after it, each of the calls below must report the
    // disposal instead of working on the grid.
    open.Dispose();
    open.Dispose();
    const std::string disposed = "The path finder has been disposed.";
    EXPECT_EQ(MessageOf([&] { open.FindPath(Vector2{0, 0}, Vector2{1, 1}); }), disposed);
    EXPECT_EQ(MessageOf([&] { open.FindNearestWalkable(Vector2{0, 0}); }), disposed);
    EXPECT_EQ(MessageOf([&] { open.SetWalkable(0, 0, true); }), disposed);
    EXPECT_EQ(MessageOf([&] { open.Transform(Vector2{0, 0}); }), disposed);
    EXPECT_EQ(MessageOf([&] { open.SetDiagonalNoCheck(false); }), disposed);
}

TEST(SimplePathfinderTest, PathsLongerThanTheOldBufferComeBackWhole) {
    // A 1 × 300 corridor: 300 points.
    SimplePathfinder finder(300, 1, {}, {}, true);
    const auto path = finder.FindPath(Vector2{0, 0}, Vector2{299, 0});
    // ASSERT rather than EXPECT, because back() on an empty path would be undefined.
    ASSERT_EQ(path.size(), 300u);
    EXPECT_EQ(path.back(), (Vector2{299.5f, 0.5f}));
}

// Exposes the search counter, to run a search just before it wraps.
class WrappingFinder : public SimplePathfinder {
public:
    using SimplePathfinder::SimplePathfinder;
    // Reaching the wrap by really searching would take about two thousand million searches, so the
    // test sets the counter directly.
    void SetSearchId(std::int32_t id) { _searchId = id; }
    std::int32_t SearchId() const { return _searchId; }
};

// Records carry the id of the search that wrote them, so old ones are told apart without clearing
// the grid. That holds as long as an id is not reused while its records remain, which is what the
// wrap puts at risk.
TEST(SimplePathfinderTest, StaleRecordsStayStaleWhenTheSearchIdWraps) {
    WrappingFinder finder(4, 1, {}, {}, true);
    // Search INT32_MAX - 1 leaves records with that id; the next search
    // resets them and starts again from 1.
    finder.SetSearchId(std::numeric_limits<std::int32_t>::max() - 1);
    EXPECT_EQ(finder.FindPath(Vector2{0, 0}, Vector2{3, 0}).size(), 4u);
    EXPECT_EQ(finder.FindPath(Vector2{0, 0}, Vector2{3, 0}).size(), 4u);
    // The counter holds the id for the next search: the second search reset it, used 1, and left
    // 2.
    EXPECT_EQ(finder.SearchId(), 2);
    finder.SetWalkable(1, 0, false);
    // The grid is one cell high, so blocking (1, 0) leaves no way round.
    EXPECT_TRUE(finder.FindPath(Vector2{0, 0}, Vector2{3, 0}).empty());
    finder.SetWalkable(1, 0, true);
    // With the id back where the records of the first search were, a stale
    // record would look closed and hide the path.
    finder.SetSearchId(std::numeric_limits<std::int32_t>::max() - 1);
    EXPECT_EQ(finder.FindPath(Vector2{0, 0}, Vector2{3, 0}).size(), 4u);
}

// Cells are drawn in row order from the caller's generator, so a fixed seed gives the same map,
// and the generator moves on by the draws made.
GridMap RandomMap(std::mt19937& rng, int w, int h, double blocked) {
    GridMap map;
    map.width = w;
    map.height = h;
    std::bernoulli_distribution isBlocked(blocked);
    for (int i = 0; i < w * h; ++i) map.walkable.push_back(isBlocked(rng) ? 0 : 1);
    return map;
}

TEST(SimplePathfinderTest, ReusedFinderAnswersLikeFreshOnes) {
    std::mt19937 rng(77);
    GridMap map = RandomMap(rng, 40, 30, 0.3);
    auto flags = map.Flags();
    // One finder lives through all the rounds and collects edits and search records; its answers
    // must not show that history.
    SimplePathfinder reused(map.width, map.height, {3, 4}, {flags.get(), map.Cells()}, false);
    std::uniform_int_distribution<int> x(0, map.width - 1), y(0, map.height - 1);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        const int cx = x(rng), cy = y(rng);
        const bool open = rng() % 2 == 0;
        reused.SetWalkable(cx, cy, open);
        // The same edit goes into the flags, because the fresh finder is built from them and must
        // see the same grid.
        flags[static_cast<std::size_t>(cx + cy * map.width)] = open;
        // Corner cutting is off in rounds 0, 3, 6 and so on, so both modes are mixed on the same
        // finder.
        const bool noCheck = round % 3 != 0;
        reused.SetDiagonalNoCheck(noCheck);
        SimplePathfinder fresh(map.width, map.height, {3, 4}, {flags.get(), map.Cells()}, false);
        fresh.SetDiagonalNoCheck(noCheck);
        // Braced initialisers are evaluated left to right, so the draws come in a fixed order.
        // Either end may be a blocked cell, in which case both finders must agree on that answer
        // as well.
        const Vector2 a{x(rng) + 0.5f, y(rng) + 0.5f}, b{x(rng) + 0.5f, y(rng) + 0.5f};
        ASSERT_EQ(Points(reused.FindPath(a, b)), Points(fresh.FindPath(a, b)));
        ASSERT_EQ(reused.FindNearestWalkable(a), fresh.FindNearestWalkable(a));
    }
}

// Seeded maps of the grid-benchmark format, written once per run.
class GridBenchmarkIntegration : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so the script is not started again for each
    // test.
    static void SetUpTestSuite() {
        sFolder = new ::Testing::TempFolder();
        // The directory macro has to expand to a string literal, since it is joined to its
        // neighbours by literal concatenation before the + is applied.
        const auto result = Framework::Testing::RunCommand("/usr/bin/python3 " CORVEL_GAMEPLAY_TEST_DIR
                                                           "/pathfinding/grid_maps.py " +
                                                           sFolder->Path().string() + " all");
        ASSERT_EQ(result.status, 0);
    }
    static void TearDownTestSuite() {
        delete sFolder;
        sFolder = nullptr;
    }
    static inline ::Testing::TempFolder* sFolder = nullptr;
};

// Counts steps, not points: a path of n points has n - 1 steps, and a single point leaves both at
// 0.
struct PathShape {
    int straight = 0;
    int diagonal = 0;
};

// Checks every step of a path and counts its kinds.
PathShape CheckPath(const GridMap& map, std::span<const Vector2> path, bool cutCorners) {
    // EXPECT is used throughout because the fatal ASSERT macros need a function returning void.
    // All bad steps of a path are therefore reported.
    PathShape shape;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const int x = static_cast<int>(path[i].x), y = static_cast<int>(path[i].y);
        EXPECT_TRUE(map.Open(x, y)) << "step " << i << " on a blocked cell";
        if (i == 0) continue;
        const int dx = x - static_cast<int>(path[i - 1].x), dy = y - static_cast<int>(path[i - 1].y);
        EXPECT_TRUE(std::abs(dx) <= 1 && std::abs(dy) <= 1 && (dx != 0 || dy != 0)) << "step " << i << " jumps";
        if (dx != 0 && dy != 0) {
            ++shape.diagonal;
            if (!cutCorners) {
                // Seen from the cell arrived at, these are the two cells beside the diagonal: for
                // (1, 1) to (2, 2) they are (1, 2) and (2, 1).
                EXPECT_TRUE(map.Open(x - dx, y) && map.Open(x, y - dy)) << "step " << i << " cuts a corner";
            }
        } else {
            ++shape.straight;
        }
    }
    return shape;
}

TEST_F(GridBenchmarkIntegration, LengthsMatchTheReferenceOptima) {
    int checked = 0;
    for (const auto& entry : std::filesystem::directory_iterator(sFolder->Path())) {
        if (entry.path().extension() != ".scen") continue;
        const auto scenarios = PathFindingTesting::ReadScenarios(entry.path());
        // The whole scenario file is run on the map of its first entry. at(0) throws if the file
        // held no scenarios.
        const GridMap map = PathFindingTesting::ReadMap(sFolder->Path() / scenarios.at(0).map);
        const auto flags = map.Flags();
        SimplePathfinder finder(map.width, map.height, {}, {flags.get(), map.Cells()}, false);
        PathFindingTesting::PlainAStar plain(map);
        for (const auto& s : scenarios) {
            SCOPED_TRACE(s.map + " " + std::to_string(s.startX) + "," + std::to_string(s.startY) + " -> " +
                         std::to_string(s.goalX) + "," + std::to_string(s.goalY));
            ASSERT_EQ(s.width, map.width);
            const Vector2 start{s.startX + 0.5f, s.startY + 0.5f}, goal{s.goalX + 0.5f, s.goalY + 0.5f};

            finder.SetDiagonalNoCheck(false);
            const auto strict = finder.FindPath(start, goal);
            ASSERT_FALSE(strict.empty());
            EXPECT_EQ(strict.front(), start);
            EXPECT_EQ(strict.back(), goal);
            const PathShape shape = CheckPath(map, strict, false);
            const double length = shape.straight + shape.diagonal * 1.4142;
            // The finder counts a diagonal as 1.4142, short of √2 by about 1.356e-5, so the
            // tolerance grows by 1.4e-5 for each diagonal. With 100 diagonals the lengths may
            // differ by 0.001356 and 0.0014 is allowed. The 1e-9 leaves room for rounding when
            // there are none.
            EXPECT_NEAR(length, s.optimal, 1.4e-5 * shape.diagonal + 1e-9);

            finder.SetDiagonalNoCheck(true);
            const auto loose = finder.FindPath(start, goal);
            const PathShape cut = CheckPath(map, loose, true);
            // The listed optimum is compared with the strict path, so paths that cut corners need
            // their own reference. Costs are compared and not points, since several cheapest paths
            // can exist. An empty path would cost 0 and fail against any start and goal that
            // differ.
            EXPECT_EQ(std::int64_t{10000} * cut.straight + std::int64_t{14142} * cut.diagonal,
                      plain.Cost(s.startX, s.startY, s.goalX, s.goalY, true));
            ++checked;
        }
    }
    // Guards against passing without having tested anything, for instance when the folder holds no
    // scenario files.
    EXPECT_GE(checked, 100);
}

}  // namespace
}  // namespace EngineFramework::PathFinding
