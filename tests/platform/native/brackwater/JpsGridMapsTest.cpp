/*
 * Tests the jump-point search on generated benchmark maps against two independent answers: the
 * optimal length stored with each scenario and the cost found by a plain A*. A script writes the
 * maps once for the suite, and each scenario file is then run against its own map. Returned paths
 * list only the turning points, so Walk expands them cell by cell, checking that each step is
 * legal and counting straight and diagonal steps.
 */
#include "platform/native/brackwater/Brackwater.h"

#include "gameplay/pathfinding/GridBenchmarkFiles.h"
#include "gameplay/pathfinding/PlainAStar.h"
#include "support/Command.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using PathFindingTesting::GridMap;

// The seeded random, maze and room maps of the grid-benchmark format, with
// their scenarios and optimal lengths, written once for the suite.
class BrackwaterJpsIntegration : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        sFolder = new ::Testing::TempFolder();
        // Generating the maps is shared by the suite, so the tests may read the folder but must
        // not change it.
        const auto result = Framework::Testing::RunCommand("/usr/bin/python3 " CORVEL_GRID_MAPS_SCRIPT " " +
                                                           sFolder->Path().string() + " all");
        ASSERT_EQ(result.status, 0);
    }
    static void TearDownTestSuite() {
        delete sFolder;
        sFolder = nullptr;
    }
    static inline ::Testing::TempFolder* sFolder = nullptr;
};

struct Counted {
    int straight = 0;
    int diagonal = 0;
    bool legal = true;
};

// Walks each segment of a jump-point path cell by cell.
Counted Walk(const GridMap& map, uintptr_t address) {
    Counted c;
    int32_t count = 0;
    // The path is a 32-bit count followed by pairs of 16-bit x and y, so point i starts at byte 4
    // + 4 * i: point 2 is at byte 12. Copying avoids any assumption about alignment.
    std::memcpy(&count, reinterpret_cast<const void*>(address), sizeof count);
    auto at = [&](int32_t i) {
        int16_t xy[2];
        std::memcpy(xy, reinterpret_cast<const uint8_t*>(address) + 4 + 4 * i, sizeof xy);
        return std::pair<int, int>{xy[0], xy[1]};
    };
    for (int32_t i = 1; i < count; ++i) {
        auto [x, y] = at(i - 1);
        const auto [tx, ty] = at(i);
        // The direction of the segment, -1, 0 or 1 on each axis: from (5, 2) to (3, 4) it is (-1,
        // 1).
        const int sx = (tx > x) - (tx < x), sy = (ty > y) - (ty < y);
        // A segment must be straight or exactly diagonal. One from (0, 0) to (3, 1) would step
        // past its end without ever meeting it, so the walk below must not start.
        if (tx != x && ty != y && std::abs(tx - x) != std::abs(ty - y)) c.legal = false;
        while (c.legal && (x != tx || y != ty)) {
            const bool step = map.Open(x + sx, y + sy) && (sx == 0 || sy == 0 || (map.Open(x + sx, y) && map.Open(x, y + sy)));
            if (!step) c.legal = false;
            x += sx;
            y += sy;
            ++(sx != 0 && sy != 0 ? c.diagonal : c.straight);
        }
    }
    return c;
}

TEST_F(BrackwaterJpsIntegration, PathsMatchTheScenarioOptimaAndAPlainAStar) {
    int checked = 0;
    for (const auto& entry : std::filesystem::directory_iterator(sFolder->Path())) {
        if (entry.path().extension() != ".scen") continue;
        const auto scenarios = PathFindingTesting::ReadScenarios(entry.path());
        // The whole scenario file runs on the map named by its first entry.
        const GridMap map = PathFindingTesting::ReadMap(sFolder->Path() / scenarios.at(0).map);
        std::vector<uint8_t> cells(map.Cells());
        // The meaning flips here: the map reader marks open cells as true, while the library takes
        // 0 as free.
        for (std::size_t i = 0; i < cells.size(); ++i) cells[i] = map.walkable[i] ? 0 : 1;
        const uint64_t handle = JPS_CreateMap(cells.data(), map.width, map.height, nullptr);
        ASSERT_NE(handle, 0u);
        PathFindingTesting::PlainAStar plain(map);
        for (const auto& s : scenarios) {
            SCOPED_TRACE(s.map + " " + std::to_string(s.startX) + "," + std::to_string(s.startY) + " -> " +
                         std::to_string(s.goalX) + "," + std::to_string(s.goalY));
            const uintptr_t path = JPS_FindFullPath(handle, static_cast<int16_t>(s.startX), static_cast<int16_t>(s.startY),
                                                    static_cast<int16_t>(s.goalX), static_cast<int16_t>(s.goalY));
            ASSERT_NE(path, 0u);
            const Counted c = Walk(map, path);
            // Walk reads the library's memory, so the path is released only after it and before an
            // assertion can leave the test.
            JPS_FindPathFull_Release(path);
            ASSERT_TRUE(c.legal);
            // The stored optimum uses the exact root of two and the count uses 1.4142, which is
            // about 1.36e-5 short per diagonal. With 100 diagonals the gap is 0.00136, just within
            // the 0.0014 allowed.
            EXPECT_NEAR(c.straight + c.diagonal * 1.4142, s.optimal, 1.4e-5 * c.diagonal + 1e-9);
            // In whole numbers there is no tolerance, so this catches a path that is longer by too
            // little for the check above.
            EXPECT_EQ(int64_t{10000} * c.straight + int64_t{14142} * c.diagonal,
                      plain.Cost(s.startX, s.startY, s.goalX, s.goalY, false));
            ++checked;
        }
        JPS_DeleteMap(handle);
    }
    // Without this, a folder with no scenario files would pass with nothing tested.
    EXPECT_GE(checked, 100);
}

}  // namespace
