/*
 * Provides the steps for laying out, creating and destroying terrain tiles, kept free of any
 * terrain's own state. A terrain first snaps its position to the tile grid, then has GridFor count
 * the tiles from there, and then makes holders and tiles under itself. DestroyTiles undoes this
 * later. The snapped position links these steps: counting and tile centres both start from it.
 */
#include "render/terrain/TerrainTiles.h"

#include "platform/engine/Engine.h"
#include "platform/engine/object/MeshFilter.h"
#include "platform/engine/object/Renderer.h"
#include "platform/engine/object/Transform.h"
#include "platform/engine/services/Console.h"
#include "render/scene/CRScene.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Corvel::SceneRenderer::TerrainTiles {

// Rounds the distance from zero up to whole tiles and keeps the sign: with tiles of 32, 40 becomes
// 64 and -40 becomes -64. Exact multiples and zero stay put.
float SnapAwayFromZero(float value, float tileSize) {
    const float cells = std::ceil(std::fabs(value / tileSize));
    return tileSize * std::copysign(cells, value);
}

int TileCount(float cornerStart, float size, float gridStart, float tileSize) {
    return static_cast<int>(std::ceil((cornerStart + size - gridStart) / tileSize));
}

// Compares x and z only; height plays no part. The tests are strict, so a tile that merely touches
// the box's edge is outside.
bool Overlaps(const Engine::Vector3& min, const Engine::Vector3& max, float cx, float cz, float half) {
    return min.x < cx + half && min.z < cz + half && max.x > cx - half && max.z > cz - half;
}

// The result indexes four-entry resolution arrays, so an unclamped level would read past their
// ends.
int TerrainLevelIndex(bool warn) {
    const int level = CRScene::terrainLevel;
    const int clamped = std::clamp(level, 0, 3);
    if (warn && clamped != level) {
        Engine::Console::LogWarning("terrain level " + std::to_string(level) + " is outside 0..3; using " +
                                    std::to_string(clamped));
    }
    return clamped;
}

LodFades FadesFor(int lodDataResolution) {
    // A resolution of 32 gives 0.4 / 4 = 0.1 and 1 - 0.2 = 0.8. The resolution must not be zero.
    const float x = 0.4f / (static_cast<float>(lodDataResolution) * 0.125f);
    return {x, 1 - 2 * x};
}

float SnapToParentCorner(Engine::Transform& terrain, int tileSizePow2) {
    const float tileSize = std::exp2(static_cast<float>(tileSizePow2));
    // Without a parent the position stays as it is, but the tile size is still returned.
    if (const Engine::Transform* parent = terrain.Parent()) {
        const Engine::Vector3 corner = parent->Position();
        terrain.SetPosition({SnapAwayFromZero(corner.x, tileSize), corner.y, SnapAwayFromZero(corner.z, tileSize)});
    }
    return tileSize;
}

void ApplyTileMaterial(Engine::Material& material, const TileMaterialSettings& settings) {
    material.EnableKeyword("_NO_SNAP");
    // Set both ways because the material may carry the keyword from an earlier call.
    if (settings.twoDiffuse) {
        material.EnableKeyword("_GRID_TRRAIN_TWO_DIFFUSE");
    } else {
        material.DisableKeyword("_GRID_TRRAIN_TWO_DIFFUSE");
    }
    material.SetTexture("_Normal", settings.normal);
    material.SetTexture("_Weight", settings.weight);
    material.SetFloat("_TerrainLodAlphaBlackPointFade", settings.fades.blackPoint);
    material.SetFloat("_TerrainLodAlphaBlackPointWhitePointFade", settings.fades.whitePoint);
    material.SetFloat("_TerrainScale", settings.lodScale * 64);
    material.SetFloat("_TerrainGeoGridWidth", settings.lodScale / settings.lodDataResolution);
    material.SetFloat("_TerrainMeshScaleLerp", 0);
    material.SetEnableInstancing(true);
}

std::optional<TileGrid> GridFor(const Engine::Vector3& corner, const Engine::Vector3& gridOrigin, float sizeX,
                                float sizeZ, int tileSizePow2, const std::string& owner) {
    if (tileSizePow2 < 0 || tileSizePow2 > MaxTileSizePow2) {
        Engine::Console::LogError(owner + ": tile size 2^" + std::to_string(tileSizePow2) +
                                  " is outside 2^0..2^12; no tiles built");
        return std::nullopt;
    }
    TileGrid grid;
    grid.tileSize = std::exp2(static_cast<float>(tileSizePow2));
    // Counted in double: a huge authored size must not overflow the int.
    const double countX = std::ceil((double{corner.x} + sizeX - gridOrigin.x) / grid.tileSize);
    // Measured from the snapped start, not the corner: corner -40, size 256 and start -64 with
    // tiles of 32 give 280 / 32 = 8.75, so 9 tiles.
    const double countZ = std::ceil((double{corner.z} + sizeZ - gridOrigin.z) / grid.tileSize);
    // Written as a negated test so that a NaN size fails it and is refused. Each count is checked
    // as well as the product, since a long single row could exceed the limit too. Zero or negative
    // counts pass and simply build nothing.
    if (!(countX <= static_cast<double>(MaxTileCount) && countZ <= static_cast<double>(MaxTileCount) &&
          std::max(countX, 0.0) * std::max(countZ, 0.0) <= static_cast<double>(MaxTileCount))) {
        Engine::Console::LogError(owner + ": more than " + std::to_string(MaxTileCount) +
                                  " tiles asked for; no tiles built");
        return std::nullopt;
    }
    grid.countX = static_cast<int>(countX);
    grid.countZ = static_cast<int>(countZ);
    return grid;
}

// The half tile moves from edge to middle: start 64, index 0 and size 32 give 80, for a tile
// spanning 64 to 96.
float TileCentre(float gridStart, int index, float tileSize) {
    return gridStart + (static_cast<float>(index) + 0.5f) * tileSize;
}

void SetHeightBounds(Engine::Mesh& mesh, float minHeight, float maxHeight) {
    // Heights 0 to 30 give a centre of 15 and a half-height of 15. The 0.6 is scaled by the tile
    // size, so a tile of 32 gets 19.2 to each side, a little beyond its own 16.
    mesh.SetBounds({{0, (minHeight + maxHeight) / 2, 0}, {0.6f, (maxHeight - minHeight) / 2, 0.6f}});
}

Engine::SceneObject& NewHolder(const std::string& name, Engine::Transform& parent) {
    Engine::SceneObject& holder = Engine::SceneObject::Create(name);
    holder.SetHideFlags(Engine::SceneObject::DontSave);
    holder.GetTransform().SetParent(&parent);
    return holder;
}

Engine::SceneObject& NewTile(int i, int j, Engine::SceneObject& holder, std::shared_ptr<Engine::Mesh> mesh,
                             std::shared_ptr<Engine::Material> material, std::uint32_t renderingLayerMask,
                             const Engine::Vector3& position, float tileSize) {
    Engine::SceneObject& tile = Engine::SceneObject::Create("Tile_" + std::to_string(i) + "_" + std::to_string(j));
    tile.SetHideFlags(Engine::SceneObject::DontSave);
    tile.GetTransform().SetParent(&holder.GetTransform());
    auto& renderer = tile.AddComponent<Engine::MeshRenderer>();
    tile.AddComponent<Engine::MeshFilter>().SetSharedMesh(std::move(mesh));
    renderer.SetSharedMaterial(std::move(material));
    renderer.SetLightProbeUsage(Engine::LightProbeUsage::Off);
    renderer.SetShadowCastingMode(Engine::ShadowCastingMode::Off);
    renderer.SetReceiveShadows(false);
    renderer.SetMotionVectors(Engine::MotionVectorGenerationMode::ForceNoMotion);
    renderer.SetRenderingLayerMask(renderingLayerMask);
    renderer.SetEnabled(true);
    // Placed after parenting, so the position given is the final one. The y scale stays 1 to keep
    // the height bounds in world units.
    tile.GetTransform().SetPosition(position);
    tile.GetTransform().SetLocalScale({tileSize, 1, tileSize});
    return tile;
}

// Removes whatever the child search finds below root, not just tiles made here, so nothing else
// should be parented under a terrain.
void DestroyTiles(Engine::SceneObject& root, std::initializer_list<Engine::SceneObject*> holders) {
    const auto isHolder = [&](const Engine::SceneObject* object) {
        return std::find(holders.begin(), holders.end(), object) != holders.end();
    };
    std::vector<Engine::SceneObject*> doomed;
    for (Engine::Transform* transform : root.GetComponentsInChildren<Engine::Transform>()) {
        Engine::SceneObject* object = &transform->GetSceneObject();
        // The search also returns root's own transform, which must survive. Holders are left out
        // here because they are destroyed last, after their tiles.
        if (object != &root && !isHolder(object)) doomed.push_back(object);
    }
    for (Engine::SceneObject* object : doomed) Engine::Destroy(object);
    for (Engine::SceneObject* holder : holders) Engine::Destroy(holder);
}

}  // namespace Corvel::SceneRenderer::TerrainTiles
