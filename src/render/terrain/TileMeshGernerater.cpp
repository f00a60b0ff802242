/*
 * Builds the flat grid meshes of the tile terrains and caches them in PatchMeshes by cells per
 * unit side, called R below. GetPatch turns a texture resolution into R and has
 * BuildAllTerrainPatchMeshIns fill in a missing set, which in turn runs BuildPatch once per shape.
 * GetFatMesh takes one mesh out of such a set. The enum PatchType indexes the shape table, the
 * name table and each cached set, so all of them must keep the same order. The cache has no lock.
 */
#include "render/terrain/TileMeshGernerater.h"

#include "platform/engine/services/Console.h"

#include <cmath>
#include <string>

namespace Corvel::SceneRenderer {
namespace {

using PatchType = TileMeshGernerater::PatchType;

// Cells added below -0.5 on both axes, and at the upper end of x and z.
struct Shape {
    int lower;
    // A negative count takes cells away: -1 at R = 4 ends the patch at 0.25 instead of 0.5.
    int x;
    int z;
};

// Rows follow the order of PatchType. FatX and FatXOuter have equal rows, as do FatXZ and
// FatXZOuter; the outer ones differ only in how BuildPatch places their last lines.
constexpr Shape kShapes[TileMeshGernerater::PatchTypeCount] = {
    {0, 0, 0},   {1, 1, 1},  {0, 1, 0},   {0, 1, -1}, {0, 1, 0},
    {0, 1, 1},   {0, 1, 1},  {0, -1, 0},  {0, -1, -1}, {0, -1, 1},
};

constexpr std::string_view kNames[TileMeshGernerater::PatchTypeCount] = {
    "Interior", "Fat", "FatX", "FatXSlimZ", "FatXOuter", "FatXZ", "FatXZOuter", "SlimX", "SlimXZ", "SlimXFatZ"};

// One channel per entry, so that the interpolated colour inside a triangle tells how much each
// corner weighs.
constexpr Engine::Color kPalette[4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

// The coordinate of grid line `index` of `count` regular ones from lo to hi;
// an outer edge reaches for the horizon, further lines (the unused plus
// form) double their distance.
float GridLine(int index, int count, float lo, float hi, float cell, bool outer, bool plus) {
    // The last regular line already moves out, to 16 cells past hi - cell; the next ones follow at
    // 32 and 64.
    if (outer && plus && index >= count - 1) return (hi - cell) + cell * std::exp2(static_cast<float>(index - count + 5));
    float value = lo + (hi - lo) * static_cast<float>(index) / static_cast<float>(count - 1);
    // FatXOuter at R = 4 has its last x line at 0.75, which this moves to 75.
    if (outer && !plus && index == count - 1) value *= 100;
    return value;
}

}  // namespace

// The key is R, not the resolution handed to GetPatch.
std::map<int, TileMeshGernerater::PatchSet> TileMeshGernerater::PatchMeshes;

std::string_view TileMeshGernerater::Name(PatchType type) {
    const auto index = static_cast<int>(type);
    return index >= 0 && index < PatchTypeCount ? kNames[index] : std::string_view{};
}

// Takes R. A set with even one null mesh counts as missing, which makes the builder replace it as
// a whole.
bool TileMeshGernerater::IsComplete(int resolution) {
    auto it = PatchMeshes.find(resolution);
    if (it == PatchMeshes.end()) return false;
    for (const PathMeshIns& entry : it->second) {
        if (!entry.PatchMesh) return false;
    }
    return true;
}

const TileMeshGernerater::PatchSet* TileMeshGernerater::GetPatch(int resolution, int downSampler) {
    if (downSampler <= 0) {
        Engine::Console::LogError("TileMeshGernerater: down-sampler " + std::to_string(downSampler) +
                                  " must be positive");
        return nullptr;
    }
    // Halves go to the even neighbour under the default rounding mode.
    const auto r = static_cast<int>(std::nearbyint(static_cast<float>(resolution) * 0.25f /
                                                   static_cast<float>(downSampler)));
    // Resolution 64 gives 16 cells, while 10 gives 2.5 and rounds to 2. One cell would not do: the
    // slim shapes drop a cell, which would leave them a single grid line and no triangles.
    if (r < 2) {
        Engine::Console::LogError("TileMeshGernerater: resolution " + std::to_string(resolution) + " / " +
                                  std::to_string(downSampler) + " gives fewer than 2 cells");
        return nullptr;
    }
    if (!IsComplete(r)) BuildAllTerrainPatchMeshIns(static_cast<float>(r));
    auto it = PatchMeshes.find(r);
    // The pointer stays good while other resolutions are added, since std::map does not move its
    // entries.
    return it != PatchMeshes.end() && IsComplete(r) ? &it->second : nullptr;
}

std::shared_ptr<Engine::Mesh> TileMeshGernerater::GetFatMesh(int resolution) {
    const PatchSet* set = GetPatch(resolution, 1);
    return set ? (*set)[static_cast<int>(PatchType::Fat)].PatchMesh : nullptr;
}

void TileMeshGernerater::BuildAllTerrainPatchMeshIns(float tileResolution) {
    const auto r = static_cast<int>(tileResolution);
    if (IsComplete(r)) return;
    if (r < 2) {
        Engine::Console::LogError("TileMeshGernerater: tile resolution " + std::to_string(r) +
                                  " gives fewer than 2 cells");
        return;
    }
    // The lists are shared by all ten builds to reuse their memory; the reserved sizes are only a
    // start and the vectors grow as needed.
    std::vector<Engine::Vector3> vertices;
    std::vector<int> indices;
    std::vector<Engine::Color> colors;
    vertices.reserve(static_cast<std::size_t>(r) + static_cast<std::size_t>(r) * r);
    indices.reserve(2 * static_cast<std::size_t>(r) * r);
    colors.reserve(vertices.capacity());
    PatchSet set;
    for (int type = 0; type < PatchTypeCount; ++type) {
        PathMeshIns& entry = set[type];
        entry.PatchType = static_cast<PatchType>(type);
        entry.PatchMesh = BuildPatch(entry.PatchType, r, entry.PatchBounds, vertices, indices, colors, false);
    }
    // Stored only once every shape is built, so an exception on the way leaves the cache as it
    // was.
    PatchMeshes[r] = std::move(set);
}

std::shared_ptr<Engine::Mesh> TileMeshGernerater::BuildPatch(PatchType pt, int vertDensity, Engine::Bounds& bounds,
                                                             std::vector<Engine::Vector3>& vertexBuffer,
                                                             std::vector<int>& indexdBuffer,
                                                             std::vector<Engine::Color>& colors, bool buildOuterPlus) {
    vertexBuffer.clear();
    indexdBuffer.clear();
    colors.clear();
    const Shape shape = kShapes[static_cast<int>(pt)];
    const int lower = shape.lower;
    const float cell = 1.0f / static_cast<float>(vertDensity);
    // Lines number one more than cells. Fat at R = 4 has 4 + 1 + 1 + 1 = 7 lines from -0.75 to
    // 0.75, so the spacing stays 1/R.
    const int nz = vertDensity + 1 + lower + shape.z;
    const int nx = vertDensity + 1 + lower + shape.x;
    const float z0 = -0.5f - cell * static_cast<float>(lower), z1 = 0.5f + cell * static_cast<float>(shape.z);
    const float x0 = -0.5f - cell * static_cast<float>(lower), x1 = 0.5f + cell * static_cast<float>(shape.x);
    const bool outerX = pt == PatchType::FatXOuter || pt == PatchType::FatXZOuter;
    const bool outerZ = pt == PatchType::FatXZOuter;
    const int rows = nz + (buildOuterPlus && outerZ ? 7 : 0);
    const int columns = nx + (buildOuterPlus && outerX ? 7 : 0);

    auto mesh = std::make_shared<Engine::Mesh>(std::string(Name(pt)) + std::to_string(vertDensity));
    mesh->SetDontSave(true);
    // The mesh returned here is empty but not null, so IsComplete accepts it.
    if (rows < 2 || columns < 2) {
        bounds = {};
        return mesh;
    }
    for (int w = 0; w < rows; ++w) {
        const float z = GridLine(w, nz, z0, z1, cell, outerZ, buildOuterPlus);
        // Subtracting lower gives the vertex at -0.5 palette entry 0 in every shape, so colours
        // agree between patches. The added 2, like the 4 below, keeps the remainder from going
        // negative when lower is 1. Shifting odd rows by two gives the four corners of a cell four
        // different colours.
        const int rowOffset = 2 * ((w - lower + 2) % 2);
        for (int k = 0; k < columns; ++k) {
            vertexBuffer.push_back({GridLine(k, nx, x0, x1, cell, outerX, buildOuterPlus), 0, z});
            colors.push_back(kPalette[(rowOffset + k - lower + 4) % 4]);
        }
    }
    // The diagonal alternates in a checkerboard; every triangle keeps one
    // winding.
    for (int i = 0; i + 1 < rows; ++i) {
        for (int k = 0; k + 1 < columns; ++k) {
            // With three columns, cell (0, 0) has t = 0, v = 1, u = 3 and splits along 0-4; cell
            // (0, 1) splits along 2-4.
            const int t = i * columns + k, v = t + 1, u = t + columns;
            if ((i + k) % 2 == 0) {
                indexdBuffer.insert(indexdBuffer.end(), {u + 1, v, t, t, u, u + 1});
            } else {
                indexdBuffer.insert(indexdBuffer.end(), {u + 1, v, u, t, u, v});
            }
        }
    }
    mesh->SetVertices(vertexBuffer);
    mesh->SetTriangles(indexdBuffer);
    mesh->SetColors(colors);
    mesh->RecalculateBounds();
    bounds = mesh->Bounds();
    // The recalculated box is flat, but the shader lifts the vertices, so it is enlarged before
    // being set on the mesh. This must follow RecalculateBounds, which would discard the margin.
    bounds.extents.x += cell;
    bounds.extents.z += cell;
    bounds.extents.y = 100;
    mesh->SetBounds(bounds);
    return mesh;
}

}  // namespace Corvel::SceneRenderer
