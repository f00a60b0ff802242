#pragma once

#include "platform/engine/asset/Mesh.h"
#include "platform/engine/math/Bounds.h"
#include "platform/engine/math/Color.h"
#include "platform/engine/math/Vector3.h"

#include <array>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

namespace Corvel::SceneRenderer {

// Flat unit-square grids with vertex colours, from which the tile terrains
// are assembled; the terrain shader lifts them by a height texture. The ten
// shapes of one resolution are built together and cached for the run.
// Main thread only.
class TileMeshGernerater {
public:
    enum class PatchType { Interior, Fat, FatX, FatXSlimZ, FatXOuter, FatXZ, FatXZOuter, SlimX, SlimXZ, SlimXFatZ, Count };
    static constexpr int PatchTypeCount = static_cast<int>(PatchType::Count);

    struct PathMeshIns {
        TileMeshGernerater::PatchType PatchType = TileMeshGernerater::PatchType::Interior;
        std::shared_ptr<Engine::Mesh> PatchMesh;
        Engine::Bounds PatchBounds;
    };
    using PatchSet = std::array<PathMeshIns, PatchTypeCount>;

    // By resolution; sets are never destroyed.
    static std::map<int, PatchSet> PatchMeshes;

    // The set for R = resolution / 4 / downSampler, halves to even; built
    // when missing. None, logged, when no grid of at least 2 cells results.
    static const PatchSet* GetPatch(int resolution, int downSampler);
    // The Fat mesh of GetPatch(resolution, 1), or none.
    static std::shared_ptr<Engine::Mesh> GetFatMesh(int resolution);
    // Builds the set of R = the integer part of tileResolution unless a
    // complete one exists.
    static void BuildAllTerrainPatchMeshIns(float tileResolution);
    // One patch into the given lists (emptied first); returns its mesh.
    static std::shared_ptr<Engine::Mesh> BuildPatch(PatchType pt, int vertDensity, Engine::Bounds& bounds,
                                                    std::vector<Engine::Vector3>& vertexBuffer,
                                                    std::vector<int>& indexdBuffer, std::vector<Engine::Color>& colors,
                                                    bool buildOuterPlus);

    static std::string_view Name(PatchType type);

private:
    static bool IsComplete(int resolution);
};

}  // namespace Corvel::SceneRenderer
