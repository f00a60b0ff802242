/*
 * Checks the precomputed jump tables: that they leave search results unchanged, whether loaded
 * from a file or from memory, and that damaged, foreign or forged ones are refused. The usual
 * pattern is to search with a plain map first, build a table with JPS_PreprocessMap, load it, and
 * repeat the same queries. File names are resolved under a data folder that the fixture points at
 * a temporary one, and the last test checks that they cannot leave it. Byte offsets into the table
 * appear here as bare numbers, so a change of its layout has to be followed in this code.
 */
#include "platform/native/brackwater/Brackwater.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

namespace {

struct Grid {
    int width;
    int height;
    std::vector<uint8_t> cells;
};

Grid RandomGrid(int width, int height, double blocked, uint32_t seed) {
    std::mt19937 rng(seed);
    std::bernoulli_distribution wall(blocked);
    Grid g{width, height, std::vector<uint8_t>(static_cast<std::size_t>(width) * height)};
    for (auto& c : g.cells) c = wall(rng) ? 1 : 0;
    return g;
}

// Turns a returned path into x, y, x, y and so on, and releases it, so the address must not be
// used again. A path of three points gives six numbers; address 0, meaning no path, gives an empty
// list.
std::vector<int> Flat(uintptr_t address) {
    std::vector<int> out;
    if (!address) return out;
    int32_t count = 0;
    std::memcpy(&count, reinterpret_cast<const void*>(address), sizeof count);
    for (int32_t i = 0; i < 2 * count; ++i) {
        int16_t v = 0;
        std::memcpy(&v, reinterpret_cast<const uint8_t*>(address) + 4 + 2 * i, sizeof v);
        out.push_back(v);
    }
    JPS_FindPathFull_Release(address);
    return out;
}

// Paths of a fixed set of queries, raw and smoothed.
std::vector<std::vector<int>> Paths(uint64_t map, const Grid& g, uint32_t seed) {
    // Seeded afresh on each call, so the same seed and grid size ask the same 60 queries. That
    // makes the 120 lists from two maps comparable one by one. Endpoints may fall on walls; such
    // queries must agree as well.
    std::mt19937 rng(seed);
    std::vector<std::vector<int>> out;
    for (int q = 0; q < 60; ++q) {
        const int16_t sx = rng() % g.width, sy = rng() % g.height, gx = rng() % g.width, gy = rng() % g.height;
        out.push_back(Flat(JPS_FindFullPath(map, sx, sy, gx, gy)));
        out.push_back(Flat(JPS_FindFullPath_Floyd(map, sx, sy, gx, gy)));
    }
    return out;
}

std::vector<uint8_t> ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class BrackwaterJpsTable : public ::testing::Test {
protected:
    void SetUp() override { BRACKWATER_SetDataFolder(mFolder.Path().c_str()); }
    // The folder is a setting of the library as a whole, so it is cleared to keep it from leaking
    // into other tests.
    void TearDown() override { BRACKWATER_SetDataFolder(nullptr); }

    Testing::TempFolder mFolder;
};

TEST_F(BrackwaterJpsTable, TablesFromFileOrMemoryGiveThePlainSearchsPaths) {
    // The sizes differ on purpose: one wider than 64 cells, one exactly 64 by 64, and one a single
    // cell wide, where a table has no sideways runs.
    for (const auto& g : {RandomGrid(70, 40, 0.25, 3), RandomGrid(64, 64, 0.05, 4), RandomGrid(1, 30, 0.1, 5)}) {
        const uint64_t plain = JPS_CreateMap(g.cells.data(), g.width, g.height, nullptr);
        const auto expected = Paths(plain, g, 8);
        JPS_DeleteMap(plain);

        // The subfolder does not exist in the fresh data folder, so writing the table has to
        // create it.
        JPS_PreprocessMap(g.cells.data(), g.width, g.height, "tables/level.jps", 0);
        const auto bytes = ReadFile(mFolder / "tables/level.jps");
        // A table starts with 48 bytes that are not per-cell data, so anything longer has content.
        // This also stops the test if no file was written.
        ASSERT_GT(bytes.size(), 48u);
        const uint64_t fromFile = JPS_CreateMap(g.cells.data(), g.width, g.height, "tables/level.jps");
        ASSERT_NE(fromFile, 0u);
        // The points themselves must match, not just the costs: a table may speed up the search
        // but not change which path it picks.
        EXPECT_EQ(Paths(fromFile, g, 8), expected);
        JPS_DeleteMap(fromFile);

        const uint64_t fromMemory = JPS_CreateMapBinary(g.cells.data(), g.width, g.height,
                                                        reinterpret_cast<const int8_t*>(bytes.data()));
        ASSERT_NE(fromMemory, 0u);
        EXPECT_EQ(Paths(fromMemory, g, 8), expected);
        JPS_DeleteMap(fromMemory);
    }
}

// Each segment costs its shorter extent in diagonal steps and the rest in straight ones. (0, 0),
// (3, 0), (5, 2) gives 30000 + 28284 = 58284. With fewer than two points the cost is 0.
int64_t Cost(const std::vector<int>& flat) {
    int64_t cost = 0;
    for (std::size_t i = 2; i + 1 < flat.size(); i += 2) {
        const int64_t dx = std::abs(flat[i] - flat[i - 2]), dy = std::abs(flat[i + 1] - flat[i - 1]);
        cost += 10000 * (std::max(dx, dy) - std::min(dx, dy)) + 14142 * std::min(dx, dy);
    }
    return cost;
}

TEST_F(BrackwaterJpsTable, GoalBoundsKeepEveryCostAndGrowTheTable) {
    for (const auto& g : {RandomGrid(24, 20, 0.25, 13), RandomGrid(16, 16, 0.4, 14), RandomGrid(30, 6, 0.1, 15)}) {
        const uint64_t plain = JPS_CreateMap(g.cells.data(), g.width, g.height, nullptr);
        JPS_PreprocessMap(g.cells.data(), g.width, g.height, "plain.jps", 0);
        JPS_PreprocessMap(g.cells.data(), g.width, g.height, "bounded.jps", 1);
        // Goal bounds add 64 bytes per cell: for the 24 by 20 grid that is 480 * 64 = 30720 bytes
        // on top of the plain table.
        EXPECT_EQ(std::filesystem::file_size(mFolder / "bounded.jps"),
                  std::filesystem::file_size(mFolder / "plain.jps") + 64u * g.cells.size());
        const uint64_t bounded = JPS_CreateMap(g.cells.data(), g.width, g.height, "bounded.jps");
        ASSERT_NE(bounded, 0u);
        // Every pair of cells: a box that missed one goal would show here.
        for (int16_t sy = 0; sy < g.height; ++sy)
            for (int16_t sx = 0; sx < g.width; ++sx)
                for (int16_t gy = 0; gy < g.height; gy += 3)
                    for (int16_t gx = 0; gx < g.width; gx += 2) {
                        const auto a = Flat(JPS_FindFullPath(plain, sx, sy, gx, gy));
                        const auto b = Flat(JPS_FindFullPath(bounded, sx, sy, gx, gy));
                        // Compared separately because Cost gives 0 both for no path and for a path
                        // that stays on its start cell. The points may differ here; only the cost
                        // has to agree.
                        ASSERT_EQ(a.empty(), b.empty()) << sx << "," << sy << " -> " << gx << "," << gy;
                        ASSERT_EQ(Cost(a), Cost(b)) << sx << "," << sy << " -> " << gx << "," << gy;
                    }
        JPS_DeleteMap(plain);
        JPS_DeleteMap(bounded);
    }
}

TEST_F(BrackwaterJpsTable, AnyFlippedByteIsRefusedOrChangesNoPath) {
    const Grid g = RandomGrid(12, 9, 0.2, 6);
    const uint64_t plain = JPS_CreateMap(g.cells.data(), g.width, g.height, nullptr);
    const auto expected = Paths(plain, g, 9);
    JPS_DeleteMap(plain);
    JPS_PreprocessMap(g.cells.data(), g.width, g.height, "t", 0);
    const auto bytes = ReadFile(mFolder / "t");
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // The lowest and the highest bit of each byte: a small change and a large one, the latter
        // also flipping the sign of a signed value.
        for (uint8_t flip : {0x01, 0x80}) {
            auto bad = bytes;
            bad[i] ^= flip;
            // The bindings refuse a length beyond the bytes; mimic them.
            uint32_t length = 0;
            // The table's own length is at byte 8. JPS_CreateMapBinary gets no size of the buffer,
            // so a length raised by the flip would let it read past the end of `bad`.
            std::memcpy(&length, bad.data() + 8, 4);
            if (length > bad.size()) continue;
            const uint64_t map =
                JPS_CreateMapBinary(g.cells.data(), g.width, g.height, reinterpret_cast<const int8_t*>(bad.data()));
            // Refusal is the usual good outcome. A table that is still accepted must give exactly
            // the paths of the plain search.
            if (map == 0) continue;
            EXPECT_EQ(Paths(map, g, 9), expected) << "byte " << i;
            JPS_DeleteMap(map);
        }
    }
    // A table made for another map is refused.
    Grid other = g;
    // One cell changes between free and wall while the size stays the same, so the refusal must
    // depend on the cells and not just on width and height.
    other.cells[0] ^= 1;
    EXPECT_EQ(JPS_CreateMapBinary(other.cells.data(), g.width, g.height, reinterpret_cast<const int8_t*>(bytes.data())),
              0u);
}

// The table's checksum, as a writer that changed the table would make it anew.
void Reseal(std::vector<uint8_t>& table) {
    // Covers every byte except 44 to 47, where the checksum itself is stored and which it cannot
    // include.
    uint32_t h = 2166136261u;
    for (std::size_t i = 0; i < table.size(); ++i)
        if (i < 44 || i >= 48) h = (h ^ table[i]) * 16777619u;
    std::memcpy(table.data() + 44, &h, 4);
}

TEST_F(BrackwaterJpsTable, AResealedTableWhoseDistancesCrossAWallIsRefused) {
    // Five by three, the middle column walled: no path from left to right.
    Grid g{5, 3, std::vector<uint8_t>(15)};
    // Walls at indices 2, 7 and 12, one in each row.
    for (int y = 0; y < 3; ++y) g.cells[2 + 5 * y] = 1;
    JPS_PreprocessMap(g.cells.data(), g.width, g.height, "wall.jps", 0);
    const auto bytes = ReadFile(mFolder / "wall.jps");
    // 48 bytes in front and 8 bytes for each of the 15 cells, 168 in all. The edit below relies on
    // this layout.
    ASSERT_EQ(bytes.size(), 48u + 8 * 15);
    // The untouched table has to load first; otherwise the refusal further down could have some
    // other cause than the edit.
    const uint64_t honest =
        JPS_CreateMapBinary(g.cells.data(), g.width, g.height, reinterpret_cast<const int8_t*>(bytes.data()));
    ASSERT_NE(honest, 0u);
    EXPECT_TRUE(Flat(JPS_FindFullPath(honest, 0, 1, 4, 1)).empty());
    JPS_DeleteMap(honest);

    // The eastward run from (0, 1) claims four free cells, across the wall.
    auto tampered = bytes;
    const int16_t across = -4;
    // Cell (0, 1) has index 5, so its 16-bit entry is at byte 48 + 10 = 58. Four steps east of x =
    // 0 end at x = 4, beyond the wall at x = 2.
    std::memcpy(tampered.data() + 48 + 2 * (0 + 5 * 1), &across, 2);
    // Without a matching checksum the table would be turned away for that alone, and the check of
    // the distances would not be tested.
    Reseal(tampered);
    const uint64_t map =
        JPS_CreateMapBinary(g.cells.data(), g.width, g.height, reinterpret_cast<const int8_t*>(tampered.data()));
    EXPECT_EQ(map, 0u);
    // Reached only if the expectation above has failed; it then tells whether the forged entry
    // really leads to a path through the wall.
    if (map != 0) {
        EXPECT_TRUE(Flat(JPS_FindFullPath(map, 0, 1, 4, 1)).empty()) << "a path through the wall";
        JPS_DeleteMap(map);
    }
}

TEST_F(BrackwaterJpsTable, FileNamesNeverLeaveTheDataFolder) {
    const Grid g = RandomGrid(8, 8, 0.1, 7);
    // Absolute names, climbs out of the folder, a climb hidden behind a step down, and names with
    // empty parts or no file at their end. "x/.." stays inside but names the folder itself.
    const char* refused[] = {"/tmp/escape.jps", "../escape.jps", "a/../../escape.jps", "a//b.jps", "", "a/", "..",
                             "x/.."};
    for (const char* name : refused) {
        SCOPED_TRACE(name);
        // Writing is tried before reading, so a name that slipped through would leave a file for
        // the checks after the loop to find.
        JPS_PreprocessMap(g.cells.data(), g.width, g.height, name, 0);
        // An empty name means no table: a plain map.
        if (*name) {
            EXPECT_EQ(JPS_CreateMap(g.cells.data(), g.width, g.height, name), 0u);
        }
    }
    EXPECT_FALSE(std::filesystem::exists(mFolder.Path().parent_path() / "escape.jps"));
    EXPECT_FALSE(std::filesystem::exists("/tmp/escape.jps"));
    // Stricter than looking for one file: not even a subfolder such as "a" may be left by a
    // refused name.
    EXPECT_TRUE(std::filesystem::is_empty(mFolder.Path()));
    // A valid name without a file gives 0 and does not fall back to a plain map, so a missing
    // table cannot go unnoticed.
    EXPECT_EQ(JPS_CreateMap(g.cells.data(), g.width, g.height, "missing.jps"), 0u);

    // Without a data folder nothing is written or read.
    BRACKWATER_SetDataFolder(nullptr);
    JPS_PreprocessMap(g.cells.data(), g.width, g.height, "loose.jps", 0);
    EXPECT_TRUE(std::filesystem::is_empty(mFolder.Path()));
    // A relative name with no folder to resolve it against would end up in the working directory,
    // so that is checked as well.
    EXPECT_FALSE(std::filesystem::exists("loose.jps"));
}

}  // namespace
