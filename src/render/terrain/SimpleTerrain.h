#pragma once

#include "framework/base/Object.h"
#include "platform/engine/asset/Material.h"
#include "platform/engine/asset/Mesh.h"
#include "platform/engine/asset/Texture2D.h"
#include "platform/engine/math/Color.h"
#include "platform/engine/math/Vector3.h"
#include "platform/engine/math/Vector4.h"
#include "platform/engine/object/Behaviour.h"
#include "platform/engine/object/SceneObject.h"
#include "platform/engine/object/Transform.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace Corvel::SceneRenderer {

// The cover anisotropy terms for a camera height and game time.
struct AnsioTerms {
    float t = 0;           // height blend 0..1
    float ansioScale = 1;  // the scene controller's anisotropy scale
    float s = 1;           // scale of the target's x and z
    float f = 0;           // time phase 0..1
};

// The authored look of a tile terrain: four material layers, the cover
// layer and its anisotropic highlight.
class SimpleTerrainParams : public Framework::Object {
public:
    static constexpr int c_layerCount = 4;
    using Texture = std::shared_ptr<const Engine::Texture2D>;

    float specLightHeight = 10;
    float specLightRotation = 0;
    bool coverEnable = false;
    Engine::Vector4 coverParams0{1, 1, 1, 1};
    Engine::Vector4 coverParams1{1, 1, 1, 0.1f};
    Engine::Vector4 coverParams2{1, 1, 1, 0.1f};
    float ansioScale = 12;
    float ansioScaleCameraMinHeight = 20;
    float ansioScaleCameraMaxHeight = 80;
    float ansioByTargetXZ = 1;
    float ansioByTargetXZScale = 0.5f;
    float ansioByTime = 0.8f;
    Engine::Color coverColor0;
    Engine::Color coverColor1;
    Engine::Color coverShadowColor;
    Engine::Color coverSpecColor;
    Engine::Color coverSpecColor1;
    float _ReceiveShadowsStrength = 1;
    bool _twoDiffuseEnable = false;
    std::array<Texture, c_layerCount> _LayerLumNrm{};
    std::array<Texture, 2> _Layer_Diffuse{};  // layers 2 and 3
    std::array<Engine::Color, c_layerCount> _Layer_Color0{};
    std::array<Engine::Color, c_layerCount> _Layer_Color1{};
    std::array<float, c_layerCount> _Layer_Tiling{};
    std::array<float, c_layerCount> _Layer_ScaleV{};
    std::array<float, c_layerCount> _Layer_NormalScale{};
    std::array<float, c_layerCount> _Layer_Cover_AlphaScale{};
    std::array<float, c_layerCount> _Layer_Cover_Edge{};

    // Cover keyword, shadow strength and the layers onto `material`.
    void RefreshMaterialParams(Engine::Material* material) const;
    // The cover globals, then RefreshTargetCenter.
    void RefreshGlobalCoverParams(float terrainPlaneY) const;
    // Where the scene camera looks at the terrain plane drives the cover
    // anisotropy; nothing without a camera, a scene controller or a hit.
    void RefreshTargetCenter(float terrainPlaneY) const;
    // The shadow strength, the two-diffuse switch and every layer; the cover
    // settings stay.
    void CopyTo(SimpleTerrainParams& other) const;

    AnsioTerms AnsioFor(float cameraY, float time) const;
};

// The scene's ground as a grid of square tiles drawn with shared patch
// meshes: important tiles and the others get a material each, tiles outside
// the visible area are not made. It sits on a child of the object marking
// the terrain's corner.
class SimpleTerrain : public Engine::Behaviour {
public:
    using Texture = std::shared_ptr<const Engine::Texture2D>;

    int LodDataResolution() const;
    std::uint32_t RenderingLayerMask() const { return _renderingLayerMask; }
    void SetRenderingLayerMask(std::uint32_t mask) { _renderingLayerMask = mask; }
    float CalcLodScale(int lodIndex) const;
    float CalcGridSize(int lodIndex) const { return CalcLodScale(lodIndex) / static_cast<float>(LodDataResolution()); }
    float CalcMeshSize(int lodIndex) const { return CalcLodScale(lodIndex); }

    void RefreshImportantRect();
    void RefreshCoverParams();
    void RefreshMaterialParams();
    void RefreshMaterial();
    void InitMaterial();
    void InitMaterial(Engine::Material& material);
    void GetMeshes();
    void GenerateChildTile();
    void CalculateSimpleTerrainPos();
    void ClearAll();
    static void DestroyObj(Engine::EngineObject* object);

    std::shared_ptr<SimpleTerrainParams> simpleTerrainParams;
    Engine::WeakRef<Engine::Transform> importantRectMinPos;
    Engine::WeakRef<Engine::Transform> importantRectMaxPos;
    Engine::WeakRef<Engine::Transform> sceneVisibleBoundMinPos;
    Engine::WeakRef<Engine::Transform> sceneVisibleBoundMaxPos;
    float terrainPlaneY = 0;
    std::shared_ptr<Engine::Material> _terrainMaterial;
    std::shared_ptr<Engine::Material> _otherMaterial;
    float _terrainSizeX = 0;
    float _terrainSizeZ = 0;
    float _minHeight = 0;
    float _maxHeight = 30;
    int _tileSizePow2 = 5;
    std::array<int, 4> _importantTileResArr{32, 24, 16, 12};
    std::array<int, 4> _otherTileResArr{12, 10, 8, 8};
    Engine::Vector3 _sceneCenter{0, 0, 0};
    Engine::Vector3 _sceneImportantBoundMinPos{-1e9f, -1e9f, -1e9f};
    Engine::Vector3 _sceneImportantBoundMaxPos{1e9f, 1e9f, 1e9f};
    Engine::Vector3 _sceneVisibleBoundMinPos{-1e9f, -1e9f, -1e9f};
    Engine::Vector3 _sceneVisibleBoundMaxPos{1e9f, 1e9f, 1e9f};
    float _tileSize = 32;
    std::uint32_t _renderingLayerMask = 255;
    int _simpleTerrainTileCountX = 0;
    int _simpleTerrainTileCountZ = 0;
    std::shared_ptr<Engine::Mesh> _importantTleMesh;
    std::shared_ptr<Engine::Mesh> _otherTleMesh;
    Engine::WeakRef<Engine::SceneObject> _importantTiles;
    Engine::WeakRef<Engine::SceneObject> _otherTiles;
    Texture _heightTex, _normalTex, _weightTex, _bakeBaseTex, _bakeNormalTex, _bakeBumpNormalTex;
    float _lodAlphaBlackPointFade = 0.5f;
    float _lodAlphaBlackPointWhitePointFade = 0.5f;
    std::vector<std::shared_ptr<Engine::Material>> _terrainMeshMaterials;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
};

}  // namespace Corvel::SceneRenderer
