/*
 * Builds the ground as a grid of tile objects and sends heights, textures and cover settings to
 * materials and shader globals. On enable the terrain removes old tiles, snaps itself to the tile
 * grid, picks its meshes, prepares two materials and makes the tiles last, because a tile takes
 * its mesh and material as they stand at that moment. Layer settings live on the materials, while
 * the height field, baked textures and cover colours are globals with a single value for the whole
 * program, so the last terrain to write them wins. After that, Update renews just the cover
 * anisotropy from the camera's view.
 */
#include "render/terrain/SimpleTerrain.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "platform/engine/math/Plane.h"
#include "platform/render/ShaderGlobals.h"
#include "render/scene/CRScene.h"
#include "render/terrain/TerrainIds.h"
#include "render/terrain/TerrainTiles.h"
#include "render/terrain/TileMeshGernerater.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Corvel::SceneRenderer {

using Engine::Rendering::ShaderGlobals;

// --- SimpleTerrainParams -------------------------------------------------

void SimpleTerrainParams::RefreshMaterialParams(Engine::Material* material) const {
    // SimpleTerrain passes _otherMaterial without a check, and that is null between ClearAll and
    // the next InitMaterial.
    if (material == nullptr) return;
    // Keywords stay on a material once set, so the off case has to be written too or an earlier
    // enable would persist.
    if (coverEnable) {
        material->EnableKeyword("_TERRAIN_COVER_ENABLE");
    } else {
        material->DisableKeyword("_TERRAIN_COVER_ENABLE");
    }
    material->SetFloat("_ReceiveShadowsStrength", _ReceiveShadowsStrength);
    // Property names are built from the index: layer 2 writes "_Layer2", "_Layer2_Tiling" and so
    // on, so they must match the shader's spelling exactly.
    for (int i = 0; i < c_layerCount; ++i) {
        const std::string layer = "_Layer" + std::to_string(i);
        material->SetTexture(layer, _LayerLumNrm[i]);
        material->SetColor(layer + "_Color0", _Layer_Color0[i]);
        material->SetColor(layer + "_Color1", _Layer_Color1[i]);
        material->SetFloat(layer + "_Tiling", _Layer_Tiling[i]);
        material->SetFloat(layer + "_ScaleV", _Layer_ScaleV[i]);
        material->SetFloat(layer + "_NormalScale", _Layer_NormalScale[i]);
        material->SetFloat(layer + "_Cover_AlphaScale", _Layer_Cover_AlphaScale[i]);
        material->SetFloat(layer + "_Cover_Edge", _Layer_Cover_Edge[i]);
        // Only the last two layers have a diffuse texture: layer 2 reads slot 0 and layer 3 slot
        // 1. Without the test the index would be negative for layers 0 and 1.
        if (i >= 2) material->SetTexture(layer + "_Diffuse", _Layer_Diffuse[i - 2]);
    }
}

// These colours and vectors keep their value until this runs again; Update does not resend them,
// so a cover setting changed at run time needs another call.
void SimpleTerrainParams::RefreshGlobalCoverParams(float terrainPlaneY) const {
    const TerrainIds& ids = TerrainIds::Get();
    ShaderGlobals::SetColor(ids.coverColor0, coverColor0);
    ShaderGlobals::SetColor(ids.coverColor1, coverColor1);
    ShaderGlobals::SetColor(ids.coverSpecColor, coverSpecColor);
    ShaderGlobals::SetColor(ids.coverSpecColor1, coverSpecColor1);
    ShaderGlobals::SetColor(ids.coverShadowColor, coverShadowColor);
    ShaderGlobals::SetVector(ids.coverParams0, coverParams0);
    ShaderGlobals::SetVector(ids.coverParams1, coverParams1);
    RefreshTargetCenter(terrainPlaneY);
}

// With the default settings and the camera at height 60, t is (60 - 20) / 80 = 0.5, which gives
// ansioScale 1 + 0.5 * 11 = 6.5 and s 1 - 0.5 * 0.5 = 0.75. The blend is full at height 100, the
// minimum plus the maximum. At or below 20 both scales stay 1.
AnsioTerms SimpleTerrainParams::AnsioFor(float cameraY, float time) const {
    AnsioTerms terms;
    // Divided by the max height itself, not by the span; a max of 0 or less
    // would only give an infinite or NaN blend.
    if (ansioScaleCameraMaxHeight > 0)
        terms.t = std::clamp((cameraY - ansioScaleCameraMinHeight) / ansioScaleCameraMaxHeight, 0.0f, 1.0f);
    terms.ansioScale = 1 + terms.t * (ansioScale - 1);
    terms.s = 1 + terms.t * (ansioByTargetXZScale - 1);
    // The phase wraps when time * ansioByTime reaches a multiple of 120; at the default 0.8 that
    // is once in 150 seconds.
    terms.f = std::fmod(time * ansioByTime, 120.0f) / 120.0f;
    return terms;
}

void SimpleTerrainParams::RefreshTargetCenter(float terrainPlaneY) const {
    Engine::Camera* camera = CRScene::SceneCamera();
    CRScene* scene = CRScene::Current();
    if (camera == nullptr || scene == nullptr) return;
    const Engine::Transform& view = camera->GetTransform();
    const Engine::Ray ray(view.Position(), view.Forward());
    Engine::Plane plane;
    plane.normal = {0, 1, 0};
    plane.distance = terrainPlaneY;
    float enter = 0;
    // On a miss, both the scene's anisotropy scale and the shader vector keep the values of the
    // last hit.
    if (!plane.Raycast(ray, enter)) return;
    const Engine::Vector3 hit = ray.GetPoint(enter);
    const AnsioTerms terms = AnsioFor(view.Position().y, Engine::Time::TimeSinceStartup());
    scene->SetAnsioScale(terms.ansioScale);
    // Works out to v * ansioByTargetXZ * s + 60 * f. For v = 10, a factor of 1, s = 0.75 and f =
    // 0.5 that is 7.5 + 30 = 37.5.
    const auto along = [&](float v) { return (v * ansioByTargetXZ * terms.s * 0.1f + 6 * terms.f) * 10; };
    ShaderGlobals::SetVector(TerrainIds::Get().coverAnsioParam, {along(hit.x), along(hit.z), 0, 0});
}

// Textures are copied as shared pointers, so both objects refer to the same texture. A new layer
// field has to be added here as well as in RefreshMaterialParams, or copies will lack it.
void SimpleTerrainParams::CopyTo(SimpleTerrainParams& other) const {
    other._ReceiveShadowsStrength = _ReceiveShadowsStrength;
    other._twoDiffuseEnable = _twoDiffuseEnable;
    other._LayerLumNrm = _LayerLumNrm;
    other._Layer_Diffuse = _Layer_Diffuse;
    other._Layer_Color0 = _Layer_Color0;
    other._Layer_Color1 = _Layer_Color1;
    other._Layer_Tiling = _Layer_Tiling;
    other._Layer_ScaleV = _Layer_ScaleV;
    other._Layer_NormalScale = _Layer_NormalScale;
    other._Layer_Cover_AlphaScale = _Layer_Cover_AlphaScale;
    other._Layer_Cover_Edge = _Layer_Cover_Edge;
}

// --- SimpleTerrain -------------------------------------------------------

int SimpleTerrain::LodDataResolution() const { return _importantTileResArr[TerrainTiles::TerrainLevelIndex(false)]; }

// Doubles with each level: at a world x scale of 1, index 0 gives 1 and index 3 gives 8. The z
// scale is not read, so x stands for both.
float SimpleTerrain::CalcLodScale(int lodIndex) const {
    return std::exp2(static_cast<float>(lodIndex)) * GetTransform().LossyScale().x;
}

// The order matters. RefreshMaterial replaces _otherMaterial, so RefreshMaterialParams must follow
// it to reach the new copy, and GenerateChildTile needs the snapped position, the meshes and both
// materials.
void SimpleTerrain::OnEnable() {
    ClearAll();
    CalculateSimpleTerrainPos();
    GetMeshes();
    RefreshMaterial();
    RefreshCoverParams();
    RefreshMaterialParams();
    GenerateChildTile();
}

void SimpleTerrain::OnDisable() { ClearAll(); }

void SimpleTerrain::Update() {
    if (simpleTerrainParams) simpleTerrainParams->RefreshTargetCenter(terrainPlaneY);
}

// The holders are read before their references are emptied, since DestroyTiles must tell them from
// tiles. The meshes and the authored material are kept for the next enable.
void SimpleTerrain::ClearAll() {
    TerrainTiles::DestroyTiles(GetSceneObject(), {_importantTiles.Get(), _otherTiles.Get()});
    _importantTiles = {};
    _otherTiles = {};
    _otherMaterial.reset();
}

void SimpleTerrain::DestroyObj(Engine::EngineObject* object) { Engine::Destroy(object); }

void SimpleTerrain::CalculateSimpleTerrainPos() {
    _tileSize = TerrainTiles::SnapToParentCorner(GetTransform(), _tileSizePow2);
}

// The mesh argument is four times the resolution for the current level: at level 0, 4 * 32 = 128
// for important tiles and 4 * 12 = 48 for the others. This is the one place that asks for the
// out-of-range warning, so an enable logs it once.
void SimpleTerrain::GetMeshes() {
    const int level = TerrainTiles::TerrainLevelIndex(true);
    _importantTleMesh = TileMeshGernerater::GetFatMesh(4 * _importantTileResArr[level]);
    _otherTleMesh = TileMeshGernerater::GetFatMesh(4 * _otherTileResArr[level]);
    for (const auto& mesh : {_importantTleMesh, _otherTleMesh}) {
        if (mesh) TerrainTiles::SetHeightBounds(*mesh, _minHeight, _maxHeight);
    }
}

void SimpleTerrain::RefreshMaterial() {
    if (_terrainMaterial) InitMaterial();
}

void SimpleTerrain::InitMaterial() {
    if (!_terrainMaterial) return;
    // Each call makes a new copy and does not hand it to tiles already built; they need
    // GenerateChildTile to pick it up.
    _otherMaterial = std::make_shared<Engine::Material>(*_terrainMaterial);
    // The lower queue draws first, so important tiles come before the others.
    _terrainMaterial->SetRenderQueue(2400);
    _otherMaterial->SetRenderQueue(2401);
    // Must precede the calls below, which read the fades from these fields.
    const TerrainTiles::LodFades fades = TerrainTiles::FadesFor(LodDataResolution());
    _lodAlphaBlackPointFade = fades.blackPoint;
    _lodAlphaBlackPointWhitePointFade = fades.whitePoint;
    InitMaterial(*_terrainMaterial);
    InitMaterial(*_otherMaterial);
    // These extra materials get the tile settings, but neither a render queue here nor the layers
    // from RefreshMaterialParams.
    for (const auto& material : _terrainMeshMaterials) {
        if (material) InitMaterial(*material);
    }
}

// Besides the given material this writes globals, so calling it for one material affects whatever
// reads them.
void SimpleTerrain::InitMaterial(Engine::Material& material) {
    const TerrainIds& ids = TerrainIds::Get();
    TerrainTiles::ApplyTileMaterial(material, {CalcLodScale(0),
                                               static_cast<float>(LodDataResolution()),
                                               simpleTerrainParams && simpleTerrainParams->_twoDiffuseEnable,
                                               {_lodAlphaBlackPointFade, _lodAlphaBlackPointWhitePointFade},
                                               _bakeNormalTex,
                                               _weightTex});
    ShaderGlobals::SetTexture(ids.terrainBaseColor, _bakeBaseTex);
    ShaderGlobals::SetTexture(ids.terrainNormal, _bakeNormalTex);
    ShaderGlobals::SetTexture(ids.terrainBumpNormal, _bakeBumpNormalTex);
    ShaderGlobals::SetTexture(ids.height, _heightTex);
    ShaderGlobals::SetVector(ids.heightFieldMin, TerrainIds::HeightField(_minHeight, _maxHeight, _heightTex, _terrainSizeX));
    // The rectangle starts at the parent's unsnapped corner: a corner x of 40 and a size of 256
    // give 40 to 296. Without a parent the previous rectangle stays.
    if (const Engine::Transform* parent = GetTransform().Parent()) {
        const Engine::Vector3 corner = parent->Position();
        ShaderGlobals::SetVector(ids.terrainRect,
                                 {corner.x, corner.z, corner.x + _terrainSizeX, corner.z + _terrainSizeZ});
    }
    const Engine::Vector3 centre = GetTransform().Position();
    ShaderGlobals::SetVector(ids.terrainCenter, {centre.x, centre.y, centre.z, 0});
}

void SimpleTerrain::RefreshCoverParams() {
    if (_terrainMaterial && simpleTerrainParams) simpleTerrainParams->RefreshGlobalCoverParams(terrainPlaneY);
}

void SimpleTerrain::RefreshMaterialParams() {
    if (!_terrainMaterial || !simpleTerrainParams) return;
    simpleTerrainParams->RefreshMaterialParams(_terrainMaterial.get());
    simpleTerrainParams->RefreshMaterialParams(_otherMaterial.get());
}

// A box needs both of its markers; if either is unset it becomes practically unlimited, so all
// tiles count as important or visible. The corners are not sorted, so the min marker must be the
// lower one in x and z.
void SimpleTerrain::RefreshImportantRect() {
    const auto box = [](const Engine::WeakRef<Engine::Transform>& min, const Engine::WeakRef<Engine::Transform>& max,
                        Engine::Vector3& lo, Engine::Vector3& hi) {
        if (min && max) {
            lo = min->Position();
            hi = max->Position();
        } else {
            lo = {-1e9f, -1e9f, -1e9f};
            hi = {1e9f, 1e9f, 1e9f};
        }
    };
    box(importantRectMinPos, importantRectMaxPos, _sceneImportantBoundMinPos, _sceneImportantBoundMaxPos);
    box(sceneVisibleBoundMinPos, sceneVisibleBoundMaxPos, _sceneVisibleBoundMinPos, _sceneVisibleBoundMaxPos);
}

// Does not remove earlier tiles, so ClearAll has to run first; otherwise the old holders stay in
// the scene with no reference to them.
void SimpleTerrain::GenerateChildTile() {
    RefreshImportantRect();
    const Engine::Transform* parent = GetTransform().Parent();
    if (parent == nullptr) return;
    const Engine::Vector3 origin = GetTransform().Position();
    const auto grid = TerrainTiles::GridFor(parent->Position(), origin, _terrainSizeX, _terrainSizeZ, _tileSizePow2,
                                            "SimpleTerrain " + GetSceneObject().Name());
    if (!grid) return;
    _tileSize = grid->tileSize;
    _simpleTerrainTileCountX = grid->countX;
    _simpleTerrainTileCountZ = grid->countZ;
    // Holders are made only once the grid is accepted, so a refused grid leaves no empty objects
    // behind.
    Engine::SceneObject& important = TerrainTiles::NewHolder("ImportantTiles", GetTransform());
    Engine::SceneObject& other = TerrainTiles::NewHolder("OtherTiles", GetTransform());
    _importantTiles = &important;
    _otherTiles = &other;
    const float half = _tileSize / 2;
    for (int i = 0; i < grid->countX; ++i) {
        for (int j = 0; j < grid->countZ; ++j) {
            const float cx = TerrainTiles::TileCentre(origin.x, i, _tileSize);
            const float cz = TerrainTiles::TileCentre(origin.z, j, _tileSize);
            // Skipped tiles leave gaps in the i and j numbering, and the stored tile counts still
            // include them.
            if (!TerrainTiles::Overlaps(_sceneVisibleBoundMinPos, _sceneVisibleBoundMaxPos, cx, cz, half)) continue;
            const bool isImportant =
                TerrainTiles::Overlaps(_sceneImportantBoundMinPos, _sceneImportantBoundMaxPos, cx, cz, half);
            TerrainTiles::NewTile(i, j, isImportant ? important : other, isImportant ? _importantTleMesh : _otherTleMesh,
                                  isImportant ? _terrainMaterial : _otherMaterial, _renderingLayerMask,
                                  {cx, origin.y, cz}, _tileSize);
        }
    }
}

}  // namespace Corvel::SceneRenderer
