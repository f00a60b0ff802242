#pragma once

#include "platform/engine/asset/Material.h"
#include "platform/engine/asset/Mesh.h"
#include "platform/engine/asset/Texture2D.h"
#include "platform/engine/math/Vector3.h"
#include "platform/engine/object/SceneObject.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>

// What the single and the jointed tile terrains share: the grid arithmetic
// and the making and clearing of tile objects. Main thread only.
namespace Corvel::SceneRenderer::TerrainTiles {

// Tiles beyond this many per terrain, or a tile size outside 2^0..2^12, come
// from a broken asset: nothing is built.
inline constexpr std::int64_t MaxTileCount = 65536;
inline constexpr int MaxTileSizePow2 = 12;

// `value` moved onto the grid of `tileSize`, away from zero.
float SnapAwayFromZero(float value, float tileSize);
// Tiles needed from `gridStart` to reach `cornerStart + size`.
int TileCount(float cornerStart, float size, float gridStart, float tileSize);
// Whether the square of half size `half` around (cx, cz) overlaps the box
// from `min` to `max` in x and z; touching edges do not count.
bool Overlaps(const Engine::Vector3& min, const Engine::Vector3& max, float cx, float cz, float half);

// CRScene::terrainLevel brought into 0..3 for the resolution tables, with a
// console warning when it was outside.
int TerrainLevelIndex(bool warn);

// The two shader fade values for a tile resolution: black point and the
// span up to the white point.
struct LodFades {
    float blackPoint;
    float whitePoint;
};
LodFades FadesFor(int lodDataResolution);

// Puts a terrain on the parent's corner snapped to its tile grid (left
// where it is without a parent); the tile size 2^tileSizePow2.
float SnapToParentCorner(Engine::Transform& terrain, int tileSizePow2);

// The material settings both terrains give their tile materials.
struct TileMaterialSettings {
    float lodScale = 1;
    float lodDataResolution = 1;
    bool twoDiffuse = false;
    LodFades fades{};
    std::shared_ptr<const Engine::Texture2D> normal;
    std::shared_ptr<const Engine::Texture2D> weight;
};
void ApplyTileMaterial(Engine::Material& material, const TileMaterialSettings& settings);

// The tile grid of a terrain at `gridOrigin` covering `sizeX` by `sizeZ`
// from its corner; none (and logged) when the sizes are out of range.
struct TileGrid {
    float tileSize = 0;
    int countX = 0;
    int countZ = 0;
};
std::optional<TileGrid> GridFor(const Engine::Vector3& corner, const Engine::Vector3& gridOrigin, float sizeX,
                                float sizeZ, int tileSizePow2, const std::string& owner);

// Centre of tile (i, j).
float TileCentre(float gridStart, int index, float tileSize);

// The shared patch mesh's bounds over a terrain's height range.
void SetHeightBounds(Engine::Mesh& mesh, float minHeight, float maxHeight);

// A holder object under `parent`, kept out of saved scenes.
Engine::SceneObject& NewHolder(const std::string& name, Engine::Transform& parent);
// A tile object "Tile_i_j" under `holder` drawing `mesh` with `material`,
// with the tile renderer settings, at world (cx, y, cz) scaled (T, 1, T).
Engine::SceneObject& NewTile(int i, int j, Engine::SceneObject& holder, std::shared_ptr<Engine::Mesh> mesh,
                             std::shared_ptr<Engine::Material> material, std::uint32_t renderingLayerMask,
                             const Engine::Vector3& position, float tileSize);

// Destroys every active descendant of `root` other than `root` itself and
// the kept holders, then the holders.
void DestroyTiles(Engine::SceneObject& root, std::initializer_list<Engine::SceneObject*> holders);

}  // namespace Corvel::SceneRenderer::TerrainTiles
