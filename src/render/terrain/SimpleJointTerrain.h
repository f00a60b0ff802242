#pragma once

#include "platform/engine/asset/Material.h"
#include "platform/engine/asset/Mesh.h"
#include "platform/engine/asset/Texture2D.h"
#include "platform/engine/object/Behaviour.h"
#include "platform/engine/object/Renderer.h"
#include "platform/engine/object/SceneObject.h"
#include "render/terrain/SimpleTerrain.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Corvel::SceneRenderer {

// One of several terrain pieces joined side by side: every tile of its grid
// is built, all with a run-time material of its own that carries what the
// single terrain writes as globals, so neighbours with different height
// data draw together.
class SimpleJointTerrain : public Engine::Behaviour {
public:
    using Texture = std::shared_ptr<const Engine::Texture2D>;

    const std::shared_ptr<SimpleTerrainParams>& TerrainParams() const { return simpleTerrainParams; }
    const std::shared_ptr<Engine::Material>& UsedMaterial() const { return _runtimeMaterial; }
    std::uint32_t RenderingLayerMask() const { return _renderingLayerMask; }
    void SetRenderingLayerMask(std::uint32_t mask) { _renderingLayerMask = mask; }
    int LodDataResolution() const;
    float CalcLodScale(int lodIndex) const;
    float CalcGridSize(int lodIndex) const { return CalcLodScale(lodIndex) / static_cast<float>(LodDataResolution()); }
    float CalcMeshSize(int lodIndex) const { return CalcLodScale(lodIndex); }

    void InitMaterial();
    void InitMaterial(Engine::Material& material);
    void RefreshMaterial();
    void RefreshMaterial(Engine::Material* material);
    void GetMeshes();
    void GenerateChildTile();
    void CalculateSimpleTerrainPos();
    void ClearAll();
    static void DestroyObj(Engine::EngineObject* object);

    Texture _heightTex, _normalTex, _weightTex, _terrainblendTex, _bakeBaseTex, _bakeNormalTex, _bakeBumpNormalTex;
    std::shared_ptr<Engine::Material> _terrainMaterial;
    float _terrainSizeX = 0;
    float _terrainSizeZ = 0;
    float _minHeight = 0;
    float _maxHeight = 30;
    int _tileSizePow2 = 5;
    std::shared_ptr<SimpleTerrainParams> simpleTerrainParams;
    std::shared_ptr<Engine::Mesh> _tileMesh;
    Engine::WeakRef<Engine::SceneObject> _tiles;
    std::shared_ptr<Engine::Material> _runtimeMaterial;
    float _tileSize = 32;
    std::array<int, 4> _importantTileResArr{32, 24, 16, 12};
    float _lodAlphaBlackPointFade = 0.5f;
    float _lodAlphaBlackPointWhitePointFade = 0.5f;
    int _simpleTerrainTileCountX = 0;
    int _simpleTerrainTileCountZ = 0;
    std::uint32_t _renderingLayerMask = 255;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

// Swaps the materials of objects standing on a terrain piece for per-piece
// run-time copies (one per mirror sign) and back.
class SimpleJointTerrainObjectMaterials : public Engine::Behaviour {
public:
    static constexpr int c_meshLodCount = 4;
    static constexpr int c_materialCountForEachLod = 2;
    // Entry 0 the authored material, then a pair per level of detail.
    static constexpr int MaterialSlots = 1 + c_meshLodCount * c_materialCountForEachLod;
    using MaterialArray = std::array<std::shared_ptr<Engine::Material>, MaterialSlots>;

    // Held for the game code.
    static inline bool s_bChangeRenderQueue = true;
    static inline bool s_bInstancingEnable = true;

    void Refresh(Engine::Transform* terrainRoot);
    void ApplyMaterials(const std::vector<Engine::MeshRenderer*>& renderers);
    void RevertMaterials(const std::vector<Engine::MeshRenderer*>& renderers);
    void CopyPropertys();
    void Clear() { _runtimeMaterials.clear(); }
    void RefreshProperty(Engine::Material* material, const std::string& key, SimpleJointTerrain* terrain) {
        (void)material, (void)key, (void)terrain;
    }

    std::vector<std::shared_ptr<Engine::Material>> _originalMaterials;
    std::map<std::string, MaterialArray, std::less<>> _runtimeMaterials;
    Engine::WeakRef<SimpleJointTerrain> _terrain;

protected:
    void OnDestroy() override;

private:
    // The entry for the renderer's shared material, or none when it is
    // filtered out.
    MaterialArray* EntryFor(const Engine::MeshRenderer* renderer);
    void DestroyCopies();
};

}  // namespace Corvel::SceneRenderer
