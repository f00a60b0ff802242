/*
 * Builds a flat grid of terrain tiles under the object and manages material copies for the objects
 * placed on the terrain. Enabling the terrain snaps it to its parent's corner, fetches the tile
 * mesh, prepares one runtime material and then creates the tiles, which all share that mesh and
 * material; disabling tears this down. The second class keeps a table from material name to an
 * original and two copies, chosen by the sign of a renderer's scale. Its methods find entries
 * through that name, so a copy must carry the name of its original.
 */
#include "render/terrain/SimpleJointTerrain.h"

#include "platform/engine/Engine.h"
#include "platform/engine/object/Transform.h"
#include "platform/engine/services/app/Application.h"
#include "render/terrain/TerrainIds.h"
#include "render/terrain/TerrainTiles.h"
#include "render/terrain/TileMeshGernerater.h"

#include <cmath>

namespace Corvel::SceneRenderer {

// --- SimpleJointTerrain --------------------------------------------------

int SimpleJointTerrain::LodDataResolution() const {
    return _importantTileResArr[TerrainTiles::TerrainLevelIndex(false)];
}

float SimpleJointTerrain::CalcLodScale(int lodIndex) const {
    // Doubles with each level: index 3 on an object scaled by 2 gives 16, and index 0 gives the
    // scale itself. Only the x scale counts.
    return std::exp2(static_cast<float>(lodIndex)) * GetTransform().LossyScale().x;
}

// The order matters. Old tiles go first so that enabling again does not stack a second set, and
// the mesh and material must exist before GenerateChildTile hands them to the tiles.
void SimpleJointTerrain::OnEnable() {
    ClearAll();
    CalculateSimpleTerrainPos();
    GetMeshes();
    InitMaterial();
    RefreshMaterial();
    GenerateChildTile();
}

void SimpleJointTerrain::OnDisable() { ClearAll(); }

void SimpleJointTerrain::ClearAll() {
    // The holder is passed as a weak reference's target, so it may be null before the first build.
    TerrainTiles::DestroyTiles(GetSceneObject(), {_tiles.Get()});
    _tiles = {};
    _runtimeMaterial.reset();
}

void SimpleJointTerrain::DestroyObj(Engine::EngineObject* object) { Engine::Destroy(object); }

void SimpleJointTerrain::CalculateSimpleTerrainPos() {
    _tileSize = TerrainTiles::SnapToParentCorner(GetTransform(), _tileSizePow2);
}

void SimpleJointTerrain::GetMeshes() {
    // The mesh uses the level picked by true, whereas LodDataResolution reads the one picked by
    // false. The height bounds are set on the mesh because the tiles are placed at a single
    // height.
    _tileMesh = TileMeshGernerater::GetFatMesh(4 * _importantTileResArr[TerrainTiles::TerrainLevelIndex(true)]);
    if (_tileMesh) TerrainTiles::SetHeightBounds(*_tileMesh, _minHeight, _maxHeight);
}

void SimpleJointTerrain::InitMaterial() {
    const Engine::Transform* parent = GetTransform().Parent();
    // Without a source material or a parent no runtime material is made; the parent supplies both
    // the name and the terrain corner.
    if (!_terrainMaterial || parent == nullptr) return;
    // The copy made before goes with its last reference.
    _runtimeMaterial = std::make_shared<Engine::Material>(*_terrainMaterial);
    _runtimeMaterial->SetName(parent->GetSceneObject().Name() + "_" + _terrainMaterial->Name());
    _terrainMaterial->SetRenderQueue(2400);
    // Set after copying, so the copy sits one step above its source instead of inheriting 2400.
    _runtimeMaterial->SetRenderQueue(2401);
    const TerrainTiles::LodFades fades = TerrainTiles::FadesFor(LodDataResolution());
    // Stored before the call below, which reads both fades from the members.
    _lodAlphaBlackPointFade = fades.blackPoint;
    _lodAlphaBlackPointWhitePointFade = fades.whitePoint;
    InitMaterial(*_runtimeMaterial);
}

void SimpleJointTerrain::RefreshMaterial() {
    // Repeats the whole setup and so replaces the runtime material with a new copy, rather than
    // editing the present one. Nothing happens before the first setup or without parameters.
    if (_runtimeMaterial && simpleTerrainParams) InitMaterial();
}

void SimpleJointTerrain::InitMaterial(Engine::Material& material) {
    TerrainTiles::ApplyTileMaterial(material, {CalcLodScale(0),
                                               static_cast<float>(LodDataResolution()),
                                               simpleTerrainParams && simpleTerrainParams->_twoDiffuseEnable,
                                               {_lodAlphaBlackPointFade, _lodAlphaBlackPointWhitePointFade},
                                               _bakeNormalTex,
                                               _weightTex});
    RefreshMaterial(&material);
}

void SimpleJointTerrain::RefreshMaterial(Engine::Material* material) {
    const Engine::Transform* parent = GetTransform().Parent();
    if (material == nullptr || !simpleTerrainParams || parent == nullptr) return;
    const Engine::Vector3 corner = parent->Position();
    // Minimum corner, then maximum corner, on x and z. A parent at x 100, z 200 with a terrain of
    // 512 by 512 gives (100, 200, 612, 712).
    material->SetVector("_TerrainRect", {corner.x, corner.z, corner.x + _terrainSizeX, corner.z + _terrainSizeZ});
    material->SetTexture("_TerrainBaseColor", _bakeBaseTex);
    material->SetTexture("_TerrainNormal", _bakeNormalTex);
    material->SetTexture("_TerrainBumpNormal", _bakeBumpNormalTex);
    material->SetTexture("_Height", _heightTex);
    material->SetVector("_TerrainHeightField_Min",
                        TerrainIds::HeightField(_minHeight, _maxHeight, _heightTex, _terrainSizeX));
    // The centre comes from this object, while the rectangle above starts at the parent's
    // position.
    const Engine::Vector3 centre = GetTransform().Position();
    material->SetVector("_TerrainCenter", {centre.x, centre.y, centre.z, 0});
    simpleTerrainParams->RefreshMaterialParams(material);
}

void SimpleJointTerrain::GenerateChildTile() {
    const Engine::Transform* parent = GetTransform().Parent();
    if (parent == nullptr) return;
    const Engine::Vector3 origin = GetTransform().Position();
    const auto grid = TerrainTiles::GridFor(parent->Position(), origin, _terrainSizeX, _terrainSizeZ, _tileSizePow2,
                                            "SimpleJointTerrain " + GetSceneObject().Name());
    if (!grid) return;
    // The grid's tile size replaces the one found while snapping, and the tile centres below
    // depend on it.
    _tileSize = grid->tileSize;
    _simpleTerrainTileCountX = grid->countX;
    _simpleTerrainTileCountZ = grid->countZ;
    Engine::SceneObject& holder = TerrainTiles::NewHolder("Tiles", GetTransform());
    // Held weakly for ClearAll; the holder belongs to the scene.
    _tiles = &holder;
    for (int i = 0; i < grid->countX; ++i) {
        for (int j = 0; j < grid->countZ; ++j) {
            // i steps along x and j along z, while y stays at this object's height for the whole
            // grid.
            TerrainTiles::NewTile(i, j, holder, _tileMesh, _runtimeMaterial, _renderingLayerMask,
                                  {TerrainTiles::TileCentre(origin.x, i, _tileSize), origin.y,
                                   TerrainTiles::TileCentre(origin.z, j, _tileSize)},
                                  _tileSize);
            RefreshMaterial(_runtimeMaterial.get());
        }
    }
}

// --- SimpleJointTerrainObjectMaterials -----------------------------------

SimpleJointTerrainObjectMaterials::MaterialArray* SimpleJointTerrainObjectMaterials::EntryFor(
    const Engine::MeshRenderer* renderer) {
    // Renderers that only cast shadows are passed over, so applying and reverting both leave them
    // alone.
    if (renderer == nullptr || renderer->ShadowCastingMode() == Engine::ShadowCastingMode::ShadowsOnly) return nullptr;
    const std::shared_ptr<Engine::Material> shared = renderer->SharedMaterial();
    if (!shared) return nullptr;
    auto it = _runtimeMaterials.find(shared->Name());
    return it == _runtimeMaterials.end() ? nullptr : &it->second;
}

void SimpleJointTerrainObjectMaterials::DestroyCopies() {
    for (auto& [name, materials] : _runtimeMaterials) {
        // Slot 0 holds the original and is kept; only the copies in the later slots are dropped.
        for (int slot = 1; slot < MaterialSlots; ++slot) materials[slot].reset();
    }
}

void SimpleJointTerrainObjectMaterials::Refresh(Engine::Transform* terrainRoot) {
    if (terrainRoot == nullptr) return;
    // Keyed by name once each: the first material of a name keeps its entry.
    std::map<std::string, MaterialArray, std::less<>> rebuilt;
    for (const auto& material : _originalMaterials) {
        if (!material) continue;
        MaterialArray entry{};
        entry[0] = material;
        rebuilt.try_emplace(material->Name(), std::move(entry));
    }
    if (_runtimeMaterials.size() == rebuilt.size()) return;
    DestroyCopies();
    _runtimeMaterials = std::move(rebuilt);
    // Outside play mode the table is rebuilt but no renderer is changed.
    if (Engine::Application::IsPlaying())
        ApplyMaterials(GetSceneObject().GetComponentsInChildren<Engine::MeshRenderer>());
}

void SimpleJointTerrainObjectMaterials::ApplyMaterials(const std::vector<Engine::MeshRenderer*>& renderers) {
    for (Engine::MeshRenderer* renderer : renderers) {
        MaterialArray* entry = EntryFor(renderer);
        if (entry == nullptr) continue;
        const Engine::Vector3 scale = renderer->GetTransform().LocalScale();
        // An odd number of negative axes mirrors the mesh and selects slot 2. Scale (1, -1, 1) has
        // product -1 and takes slot 2; (-1, -1, 1) has product 1 and takes slot 1, as does a zero
        // scale.
        const int slot = scale.x * scale.y * scale.z >= 0 ? 1 : 2;
        std::shared_ptr<Engine::Material>& copy = (*entry)[slot];
        if (!copy) {
            // The first renderer to need a slot creates its copy, and later ones with the same
            // name and sign reuse it.
            const std::shared_ptr<Engine::Material> shared = renderer->SharedMaterial();
            copy = Engine::Application::IsPlaying() ? renderer->Materials().front()
                                                    : std::make_shared<Engine::Material>(*shared);
            // Gives the copy its original's name, the key EntryFor searches by. Under another name
            // the renderer could no longer be found for reverting.
            copy->SetName(shared->Name());
        }
        renderer->SetSharedMaterial(copy);
    }
}

void SimpleJointTerrainObjectMaterials::RevertMaterials(const std::vector<Engine::MeshRenderer*>& renderers) {
    for (Engine::MeshRenderer* renderer : renderers) {
        // Works for a renderer that carries either copy, since both lead by name to the same entry
        // and its original.
        if (MaterialArray* entry = EntryFor(renderer)) renderer->SetSharedMaterial((*entry)[0]);
    }
}

void SimpleJointTerrainObjectMaterials::CopyPropertys() {
    for (auto& [name, materials] : _runtimeMaterials) {
        if (!materials[0]) continue;
        for (int slot = 1; slot < MaterialSlots; ++slot) {
            // Existing copies are updated in place, so renderers keep their material; slots not
            // yet needed stay empty.
            if (materials[slot]) materials[slot]->CopyPropertiesFromMaterial(*materials[0]);
        }
    }
}

// Renderers get their originals back before the copies are released. Without a terrain reference
// nothing is reverted. In play mode the search goes three levels above the terrain and reverts the
// other children there too, skipping the terrain's own branch; if any of those levels is absent,
// only this object's renderers are handled.
void SimpleJointTerrainObjectMaterials::OnDestroy() {
    const SimpleJointTerrain* terrain = _terrain.Get();
    if (terrain == nullptr) return;
    RevertMaterials(GetSceneObject().GetComponentsInChildren<Engine::MeshRenderer>());
    const Engine::Transform* parent = terrain->GetTransform().Parent();
    const Engine::Transform* grandparent = parent ? parent->Parent() : nullptr;
    const Engine::Transform* greatGrandparent = grandparent ? grandparent->Parent() : nullptr;
    if (Engine::Application::IsPlaying() && greatGrandparent != nullptr) {
        // The sibling pieces share the copies.
        for (std::size_t i = 0; i < greatGrandparent->ChildCount(); ++i) {
            const Engine::Transform& piece = greatGrandparent->GetChild(i);
            if (&piece == grandparent) continue;
            RevertMaterials(piece.GetSceneObject().GetComponentsInChildren<Engine::MeshRenderer>());
        }
    }
    DestroyCopies();
}

}  // namespace Corvel::SceneRenderer
