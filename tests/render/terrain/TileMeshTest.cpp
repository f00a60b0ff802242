/*
 * Checks the terrain patch meshes that TileMeshGernerater builds: number for number against the
 * output of a Python script, and then by properties such as grid size, winding, colour pattern and
 * names. Entry turns a grid resolution into a GetPatch request, so the tests that use it read the
 * sets GetPatch hands out and share them across the run. The later tests look at how a requested
 * resolution is rounded, when a set is reused and when none is given. The last one calls
 * BuildPatch directly, to reach the form with extra outer columns.
 */
#include "render/terrain/TileMeshGernerater.h"
#include "support/Command.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <utility>

namespace Corvel::SceneRenderer {
namespace {

using PatchType = TileMeshGernerater::PatchType;

// Takes the grid resolution, not the terrain resolution: GetPatch divides by four, so r = 32 is
// requested as 128. A missing set throws with its number, which fails the calling test with a
// message instead of dereferencing null. The result refers into the set itself, not to a copy.
const TileMeshGernerater::PathMeshIns& Entry(int r, PatchType type) {
    const auto* set = TileMeshGernerater::GetPatch(4 * r, 1);
    if (set == nullptr) throw std::runtime_error("no set for " + std::to_string(r));
    return (*set)[static_cast<int>(type)];
}

TEST(TileMeshTest, PatchesMatchTheReferenceElementForElement) {
    // Probes for numpy first, so that a machine without it skips the test and a failure of the
    // script itself still counts as a failure.
    if (Framework::Testing::RunCommand("/usr/bin/python3 -c 'import numpy'").status != 0)
        GTEST_SKIP() << "python3-numpy is not installed";
    // The list given to the script must hold the resolutions of the loop below, because each one
    // is looked up in the JSON by its number as text.
    const auto result = Framework::Testing::RunCommand("/usr/bin/python3 '" CORVEL_RENDER_TEST_DIR
                                                       "/terrain/patch_reference.py' '[2, 4, 32]'");
    ASSERT_EQ(result.status, 0);
    const auto reference = nlohmann::json::parse(result.output);
    for (int r : {2, 4, 32}) {
        for (int type = 0; type < TileMeshGernerater::PatchTypeCount; ++type) {
            const auto& entry = Entry(r, static_cast<PatchType>(type));
            // The type name is also the JSON key, so the script has to use the same spelling as
            // Name().
            const std::string name(TileMeshGernerater::Name(entry.PatchType));
            SCOPED_TRACE(name + std::to_string(r));
            EXPECT_EQ(entry.PatchType, static_cast<PatchType>(type));
            const auto& expected = reference[std::to_string(r)][name];
            const Engine::Mesh& mesh = *entry.PatchMesh;
            ASSERT_EQ(mesh.Vertices().size() * 3, expected["vertices"].size());
            // The reference stores coordinates as one flat array, three numbers to a vertex:
            // vertex 2 sits at 6, 7 and 8. The comparison is exact, without a tolerance, and stops
            // at the first difference so that one shifted vertex does not print a failure for each
            // one after it.
            for (std::size_t i = 0; i < mesh.Vertices().size(); ++i) {
                const Engine::Vector3& v = mesh.Vertices()[i];
                ASSERT_EQ(v.x, expected["vertices"][3 * i].get<float>()) << i;
                ASSERT_EQ(v.y, expected["vertices"][3 * i + 1].get<float>()) << i;
                ASSERT_EQ(v.z, expected["vertices"][3 * i + 2].get<float>()) << i;
            }
            ASSERT_EQ(mesh.Colors().size() * 4, expected["colors"].size());
            for (std::size_t i = 0; i < mesh.Colors().size(); ++i) {
                const Engine::Color& c = mesh.Colors()[i];
                ASSERT_EQ((Engine::Color{expected["colors"][4 * i].get<float>(), expected["colors"][4 * i + 1].get<float>(),
                                         expected["colors"][4 * i + 2].get<float>(), expected["colors"][4 * i + 3].get<float>()}),
                          c)
                    << i;
            }
            // Compares the index order too, so a different diagonal or starting corner fails even
            // where the surface would look the same.
            EXPECT_EQ(mesh.Triangles(), expected["triangles"].get<std::vector<int>>());
            const auto& b = expected["bounds"];
            const Engine::Bounds bounds{{b[0].get<float>(), b[1].get<float>(), b[2].get<float>()},
                                        {b[3].get<float>(), b[4].get<float>(), b[5].get<float>()}};
            // The terrains re-bound the Fat meshes they share.
            EXPECT_EQ(entry.PatchBounds, bounds);
            if (entry.PatchType != PatchType::Fat) {
                EXPECT_EQ(mesh.Bounds(), bounds);
            }
        }
    }
}

TEST(TileMeshTest, GridSizesFollowTheShapeOfEachType) {
    struct Case {
        PatchType type;
        std::size_t alongX;
        std::size_t alongZ;
    };
    // A grid of 32 cells has 33 lines per axis. A fat axis has a line more on both sides when both
    // are widened (35) or on one side (34), and a slim axis has one line less (32).
    const Case cases[] = {{PatchType::Interior, 33, 33},
                          {PatchType::Fat, 35, 35},
                          {PatchType::SlimXZ, 32, 32},
                          {PatchType::FatXSlimZ, 34, 32},
                          {PatchType::SlimXFatZ, 32, 34}};
    for (const Case& c : cases) {
        const Engine::Mesh& mesh = *Entry(32, c.type).PatchMesh;
        // The sets count distinct coordinates, which works only if a column has the bit-identical
        // x in each of its rows. A rounding difference between rows would count that column twice.
        std::set<float> xs, zs;
        for (const Engine::Vector3& v : mesh.Vertices()) {
            xs.insert(v.x);
            zs.insert(v.z);
        }
        EXPECT_EQ(xs.size(), c.alongX) << mesh.Name();
        EXPECT_EQ(zs.size(), c.alongZ) << mesh.Name();
        // Together with the counts above, this shows that the vertices fill the grid without
        // repeats: Interior gives 33 * 33 = 1089.
        EXPECT_EQ(mesh.Vertices().size(), c.alongX * c.alongZ);
        EXPECT_EQ(mesh.Colors().size(), mesh.Vertices().size());
    }
}

// Twice the signed area of a triangle in x-z.
double Cross(const Engine::Vector3& a, const Engine::Vector3& b, const Engine::Vector3& c) {
    // Widens to double before subtracting, so the products do not lose the small cell sizes. With
    // (x, z) corners (0,0), (0,1), (1,0) the result is -1, the sign the winding test expects;
    // swapping the last two gives +1.
    return (double{b.x} - a.x) * (double{c.z} - a.z) - (double{b.z} - a.z) * (double{c.x} - a.x);
}

TEST(TileMeshTest, EveryQuadIsCoveredOnceByTwoTrianglesOfOneWinding) {
    for (int r : {2, 5, 32}) {
        for (int type = 0; type < TileMeshGernerater::PatchTypeCount; ++type) {
            const auto& entry = Entry(r, static_cast<PatchType>(type));
            const Engine::Mesh& mesh = *entry.PatchMesh;
            SCOPED_TRACE(mesh.Name());
            std::set<float> columnXs;
            for (const Engine::Vector3& v : mesh.Vertices()) columnXs.insert(v.x);
            // Recovers the grid from the mesh alone: the distinct x values give the columns and
            // the division gives the rows. The index count is then six per quad, two triangles of
            // three.
            const int nx = static_cast<int>(columnXs.size());
            const int nz = static_cast<int>(mesh.Vertices().size()) / nx;
            const auto& tris = mesh.Triangles();
            ASSERT_EQ(tris.size(), 6u * (nx - 1) * (nz - 1));
            std::map<std::pair<int, int>, std::set<int>> corners;
            std::map<std::pair<int, int>, int> triangles;
            double area = 0;
            for (std::size_t t = 0; t < tris.size(); t += 3) {
                // The lows start above the valid range and the highs below it, so the first corner
                // replaces both.
                int rowLo = nz, rowHi = -1, colLo = nx, colHi = -1;
                for (std::size_t k = 0; k < 3; ++k) {
                    // Vertices are stored row by row, so the quotient is the row and the remainder
                    // the column. With nx = 35, index 71 is row 2, column 1.
                    rowLo = std::min(rowLo, tris[t + k] / nx), rowHi = std::max(rowHi, tris[t + k] / nx);
                    colLo = std::min(colLo, tris[t + k] % nx), colHi = std::max(colHi, tris[t + k] % nx);
                }
                // A span of exactly one row and one column keeps the triangle inside a single
                // quad, which its lowest row and column then identify.
                ASSERT_EQ(rowHi - rowLo, 1);
                ASSERT_EQ(colHi - colLo, 1);
                const auto quad = std::make_pair(rowLo, colLo);
                ++triangles[quad];
                corners[quad].insert(tris.begin() + t, tris.begin() + t + 3);
                const double cross = Cross(mesh.Vertices()[tris[t]], mesh.Vertices()[tris[t + 1]], mesh.Vertices()[tris[t + 2]]);
                // Rejects zero as well, so a triangle collapsed to a line fails like one wound the
                // other way.
                ASSERT_LT(cross, 0) << "triangle " << t / 3;
                area += -cross / 2;
            }
            // No quad may be missing from the map, and each must have two triangles. Two copies of
            // one triangle would leave three corners in the set, so four corners show that they
            // differ.
            EXPECT_EQ(triangles.size(), static_cast<std::size_t>((nx - 1) * (nz - 1)));
            for (const auto& [quad, count] : triangles) {
                EXPECT_EQ(count, 2);
                EXPECT_EQ(corners[quad].size(), 4u);
            }
            const bool pushedOut = entry.PatchType == PatchType::FatXOuter || entry.PatchType == PatchType::FatXZOuter;
            if (!pushedOut) {
                const Engine::Vector3 lo = mesh.Vertices().front(), hi = mesh.Vertices().back();
                // The first and last vertices are opposite corners of the grid, so the triangle
                // areas must add up to the rectangle between them.
                EXPECT_NEAR(area, (double{hi.x} - lo.x) * (double{hi.z} - lo.z), 1e-5);
            }
        }
    }
}

TEST(TileMeshTest, NamesBoundsAndColourRows) {
    const auto& interior = Entry(32, PatchType::Interior);
    EXPECT_EQ(Entry(32, PatchType::Fat).PatchMesh->Name(), "Fat32");
    EXPECT_EQ(interior.PatchMesh->Name(), "Interior32");
    EXPECT_TRUE(interior.PatchMesh->DontSave());
    EXPECT_EQ(interior.PatchBounds.center, (Engine::Vector3{0, 0, 0}));
    // Half the patch plus one cell: 0.5 + 0.03125 = 0.53125 in x and z.
    EXPECT_EQ(interior.PatchBounds.extents, (Engine::Vector3{0.5f + 1 / 32.0f, 100, 0.5f + 1 / 32.0f}));
    const auto& outer = Entry(32, PatchType::FatXZOuter).PatchBounds;
    // The outer bounds reach 53.125 + 0.03125 = 53.15625, so one cell is taken off before
    // comparing with the scaled half size.
    EXPECT_FLOAT_EQ(outer.Max().x - 1 / 32.0f, (0.5f + 1 / 32.0f) * 100);

    const Engine::Color red{1, 0, 0, 0}, green{0, 1, 0, 0}, blue{0, 0, 1, 0}, alpha{0, 0, 0, 1};
    const auto& colors = interior.PatchMesh->Colors();
    const std::vector<Engine::Color> firstRow(colors.begin(), colors.begin() + 5);
    // A row is 33 vertices long, so the second starts at 33. Colours cycle through red, green,
    // blue and alpha along a row, and the next row starts two steps later.
    const std::vector<Engine::Color> secondRow(colors.begin() + 33, colors.begin() + 38);
    EXPECT_EQ(firstRow, (std::vector<Engine::Color>{red, green, blue, alpha, red}));
    EXPECT_EQ(secondRow, (std::vector<Engine::Color>{blue, alpha, red, green, blue}));
    // The extra lower row and column of Fat carry the pattern outward.
    const auto& fat = Entry(32, PatchType::Fat).PatchMesh->Colors();
    // Vertex (1, 1) of Fat is where the ordinary pattern starts with red. One column back is one
    // step back in the cycle, alpha; one row back is two steps, blue.
    EXPECT_EQ(fat[35 + 1], red);
    EXPECT_EQ(fat[35], alpha);
    EXPECT_EQ(fat[1], blue);
}

TEST(TileMeshTest, ResolutionsRoundHalvesToEvenAndShareOneCache) {
    const auto* a = TileMeshGernerater::GetPatch(128, 1);
    // The down-sampler divides: 256 / 2 is the same grid as 128 / 1.
    const auto* b = TileMeshGernerater::GetPatch(256, 2);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(TileMeshGernerater::GetFatMesh(128), (*a)[1].PatchMesh);
    // 10 / 4 = 2.5 goes to 2 and 14 / 4 = 3.5 goes to 4. Rounding halves up would give 3 for the
    // first.
    EXPECT_EQ((*TileMeshGernerater::GetPatch(10, 1))[1].PatchMesh->Name(), "Fat2");
    EXPECT_EQ((*TileMeshGernerater::GetPatch(14, 1))[1].PatchMesh->Name(), "Fat4");
    EXPECT_EQ((*TileMeshGernerater::GetPatch(18, 1))[1].PatchMesh->Name(), "Fat4");  // 4.5
    EXPECT_EQ((*TileMeshGernerater::GetPatch(64, 2))[1].PatchMesh->Name(), "Fat8");

    const auto before = (*a)[0].PatchMesh;
    // Counted after the requests above, so their meshes are already included.
    // BuildAllTerrainPatchMeshIns takes the grid resolution itself, and 32.7 has to land on the
    // existing 32 without creating a mesh or replacing the set.
    const int meshes = Engine::Mesh::LiveCount();
    TileMeshGernerater::BuildAllTerrainPatchMeshIns(32.7f);
    EXPECT_EQ(Engine::Mesh::LiveCount(), meshes);
    EXPECT_EQ((*TileMeshGernerater::GetPatch(128, 1))[0].PatchMesh, before);
}

TEST(TileMeshTest, DegenerateResolutionsGiveNoSet) {
    // A divisor of zero or below is refused, and so is a grid below 2: 4 / 4 = 1, 5 / 4 = 1.25
    // rounds to 1, and the last two give 0 and -16.
    const std::pair<int, int> cases[] = {{128, 0}, {128, -1}, {4, 1}, {5, 1}, {0, 1}, {-64, 1}};
    for (const auto& [resolution, downSampler] : cases) {
        EXPECT_EQ(TileMeshGernerater::GetPatch(resolution, downSampler), nullptr) << resolution << "/" << downSampler;
    }
    EXPECT_EQ(TileMeshGernerater::GetFatMesh(4), nullptr);
    TileMeshGernerater::BuildAllTerrainPatchMeshIns(1.9f);
    // Neither the refused requests nor 1.9 may leave an entry under 1.
    EXPECT_FALSE(TileMeshGernerater::PatchMeshes.contains(1));
}

TEST(TileMeshTest, OuterPlusFormAddsSevenDoublingLines) {
    std::vector<Engine::Vector3> vertices;
    std::vector<int> indices;
    std::vector<Engine::Color> colors;
    Engine::Bounds bounds;
    TileMeshGernerater::BuildPatch(PatchType::FatXOuter, 4, bounds, vertices, indices, colors, true);
    // Four cells give five columns, then come one fat column on one side and the seven added ones:
    // 13 columns by 5 rows, 65 vertices.
    const int nx = 4 + 1 + 1 + 7, nz = 5;
    ASSERT_EQ(vertices.size(), static_cast<std::size_t>(nx * nz));
    // With c = 0.25 the expected x runs from 0.5 + 0.25 * 16 = 4.5 at column 5 to 0.5 + 0.25 *
    // 2048 = 512.5 at column 12.
    const float c = 0.25f, x1 = 0.5f + c;
    // From the last regular column (index 5) on: (x1 - c) + c * 2^(k - 6 + 5).
    for (int k = 5; k < nx; ++k) EXPECT_FLOAT_EQ(vertices[k].x, (x1 - c) + c * std::exp2(static_cast<float>(k - 1)));
    // Column 4 is the edge of the patch proper and stays where it was.
    EXPECT_FLOAT_EQ(vertices[4].x, 0.5f);
    EXPECT_FLOAT_EQ(vertices.back().z, 0.5f);  // rows are not pushed for FatXOuter
    EXPECT_EQ(indices.size(), 6u * (nx - 1) * (nz - 1));
}

}  // namespace
}  // namespace Corvel::SceneRenderer
