/*
 * Small scene behaviours that push authored values to the GPU side when they start, wake or are
 * enabled. They use three routes: property blocks on single renderers, a material, or shader
 * globals that the whole scene shares. Values sent through globals stay until something overwrites
 * them, so two enabled instances of the same behaviour replace each other's data. Apart from the
 * editor validation hooks and the public update methods, nothing here runs again after a field
 * changes.
 */
#include "render/techart/TechArtComponents.h"

#include "platform/engine/asset/MaterialPropertyBlock.h"
#include "platform/engine/object/Renderer.h"
#include "platform/engine/object/SceneObject.h"
#include "platform/engine/object/Transform.h"
#include "platform/engine/services/Console.h"
#include "platform/render/RenderPipeline.h"
#include "platform/render/ShaderGlobals.h"
#include "platform/ui/graphics/Graphic.h"

using Engine::Vector4;
using Engine::Rendering::ShaderGlobals;
using Engine::Rendering::ShaderProperty;

void MakeInstancing::Start() {
    static const int property = Engine::Shader::PropertyToID("anythingExceptRightProperty");
    Engine::MaterialPropertyBlock block;
    for (Engine::Renderer* renderer : GetSceneObject().GetComponentsInChildren<Engine::Renderer>(true)) {
        // The current block is read first so that values already on the renderer go back together
        // with the added one. One block object serves the whole loop because each read refills it.
        renderer->GetPropertyBlock(block);
        block.SetFloat(property, 1);
        renderer->SetPropertyBlock(block);
    }
}

void MeshRenderOrderSetter::Start() {
    for (Engine::Renderer* renderer : GetSceneObject().GetComponentsInChildren<Engine::Renderer>(true))
        renderer->SetSortingOrder(SotringOrder);
}

namespace Corvel::Rendering {

void InstanceColorSetting::Start() {
    static const int property = Engine::Shader::PropertyToID("_InstanceColor");
    auto* renderer = GetComponent<Engine::Renderer>();
    if (!renderer) return;
    // Starts from an empty block, unlike MakeInstancing, so values set on the renderer earlier are
    // not merged in.
    Engine::MaterialPropertyBlock block;
    block.SetColor(property, _instanceColor);
    renderer->SetPropertyBlock(block);
}

// Runs at start and on each validation, and touches only the first material slot. The material
// there is compared with the copy remembered from the last run: if it is the same, it is reused;
// if it was swapped, or no copy exists yet, a new one is made. This keeps the cut-off out of the
// shared material and avoids a new copy per edit.
void MatProperty::Apply() {
    auto* renderer = GetComponent<Engine::Renderer>();
    if (!renderer || renderer->SharedMaterials().empty() || !renderer->SharedMaterials().front()) return;
    std::vector<std::shared_ptr<Engine::Material>> materials = renderer->SharedMaterials();
    // The renderer keeps the copy made the first time.
    if (materials.front() != mOwnCopy.lock()) {
        auto copy = std::make_shared<Engine::Material>(*materials.front());
        // Remembered weakly and before the move empties the pointer; the renderer's list is what
        // keeps the copy alive.
        mOwnCopy = copy;
        materials.front() = std::move(copy);
        renderer->SetSharedMaterials(materials);
    }
    materials.front()->SetFloat("_AlphaCutOff", _AlphaCutOff);
}

void SpriteRectSetting::Apply() {
    auto* image = GetComponent<Engine::UI::Image>();
    if (!image || !image->Material() || !image->Sprite()) return;
    const Engine::Sprite& sprite = *image->Sprite();
    const float w = sprite.GetRect().width;
    const float h = sprite.GetRect().height;
    // An empty rect has no ratios to give.
    if (w == 0 || h == 0) return;
    const Vector4& padding = sprite.Padding();
    // Horizontal padding is divided by the width and vertical padding by the height. A 100 by 50
    // sprite with padding (10, 5, 20, 10) gives (0.1, 0.1, 0.2, 0.2).
    image->Material()->SetVector("_Padding", {padding.x / w, padding.y / h, padding.z / w, padding.w / h});
    image->Material()->SetVector("_OuterUV", sprite.OuterUV());
}

}  // namespace Corvel::Rendering

namespace Corvel::TA {
namespace {

constexpr const char* kCustomLightMap = "_CUSTOM_LIGHT_MAP_ON";

struct LightMapIds {
    int dataTex = ShaderProperty::ToId("_CustomLightMapDataTex");
    int colorTex = ShaderProperty::ToId("_CustomLightMapColorTex");
    int rangeAndOffset = ShaderProperty::ToId("_CustomLightMapRangeAndOffset");
    int lightMapData = ShaderProperty::ToId("_LightMapData");
    int texelSize = ShaderProperty::ToId("_CustomLightMapDataTex_TexelSize");
    int lightYPos = ShaderProperty::ToId("_CustomLightMapLightYPos");
};

struct GroundIds {
    int grassTex = ShaderProperty::ToId("_GrassGroundTex");
    int grassRange = ShaderProperty::ToId("_GrassTexRangeAndOffset");
    int heightMap = ShaderProperty::ToId("_TerrainHeightMap");
    int offset = ShaderProperty::ToId("_TerrainOffset");
    int size = ShaderProperty::ToId("_TerrainSize");
};

// A local static, so the ids are looked up on the first call and not during static initialisation.
const GroundIds& Ground() {
    static const GroundIds ids;
    return ids;
}

}  // namespace

void HKLightMapManager::OnEnable() {
    ShaderGlobals::EnableKeyword(kCustomLightMap);
    Engine::Console::Log(std::string("HKLightMapManager: shader keyword ") + kCustomLightMap + " on");
    UpdateLightData();
}

// Only the keyword is withdrawn; the textures and vectors stay set in the globals.
void HKLightMapManager::OnDisable() { ShaderGlobals::DisableKeyword(kCustomLightMap); }

// Call this again after changing a field, because enabling is the only other moment the data is
// sent. Without a data texture the globals keep their former values, although OnEnable has already
// switched the keyword on. The colour texture is not tested and is passed on as it is.
void HKLightMapManager::UpdateLightData() {
    static const LightMapIds ids;
    if (!LightMapTextureData) return;
    ShaderGlobals::SetTexture(ids.dataTex, LightMapTextureData);
    ShaderGlobals::SetTexture(ids.colorTex, LightMapTextureColor);
    ShaderGlobals::SetVector(ids.rangeAndOffset, RangeAndOffset);
    // The light height travels twice, here as the third component and below as a float of its own.
    ShaderGlobals::SetVector(ids.lightMapData, {FadeRate, MaxRange, LightYPos, 0});
    ShaderGlobals::SetVector(ids.texelSize, texelSize);
    ShaderGlobals::SetFloat(ids.lightYPos, LightYPos);
}

// Both steps run only on enabling, so moving the object or the terrain later has no effect until
// the next enable.
void Q5GroundShot::OnEnable() {
    SetGroundColor();
    SetGroundBlend();
}

void Q5GroundShot::SetGroundColor() {
    const GroundIds& ids = Ground();
    const Engine::Vector3 p = GetTransform().Position();
    // Size first, then the minimum corner on x and z. A box of 20 by 10 centred at x 100, z 50
    // gives (20, 10, 90, 45). Whatever the field held before is overwritten.
    RangeAndOffset = {boxSize.x, boxSize.z, p.x - boxSize.x / 2, p.z - boxSize.z / 2};
    ShaderGlobals::SetTexture(ids.grassTex, Texture);
    ShaderGlobals::SetVector(ids.grassRange, RangeAndOffset);
}

void Q5GroundShot::SetGroundBlend() {
    const GroundIds& ids = Ground();
    Engine::Terrain* terrain = TerrainObj.Get();
    // Without a terrain the globals stay as they were. A terrain without data still sends its
    // position, with an empty height map and a default size.
    if (!terrain) return;
    const std::shared_ptr<Engine::TerrainData>& data = terrain->terrainData;
    Engine::Rendering::GlobalTexture heightMap;
    Engine::Vector3 size;
    if (data) {
        if (data->heightmapTexture) heightMap = Engine::Rendering::RenderTargetIdentifier(data->heightmapTexture);
        size = data->size;
    }
    const Engine::Vector3 position = terrain->GetPosition();
    ShaderGlobals::SetTexture(ids.heightMap, heightMap);
    ShaderGlobals::SetVector(ids.offset, {position.x, position.y, position.z, 0});
    ShaderGlobals::SetVector(ids.size, {size.x, size.y, size.z, 0});
}

int RenderUtility::GetRendererIndex(const std::string& rendererName) {
    const auto& asset = Engine::Rendering::RenderPipeline::ActiveAsset();
    if (!asset) {
        Engine::Console::LogWarning("GetRendererIndex: no render pipeline asset is active.");
        return 0;
    }
    const auto* list = asset->ReadRendererDataList();
    if (!list) {
        Engine::Console::LogWarning("GetRendererIndex: the renderer list of " + asset->name + " cannot be read.");
        return 0;
    }
    for (std::size_t i = 0; i < list->size(); ++i) {
        const auto& data = (*list)[i];
        // Empty entries are skipped but still count towards the index, and the first of several
        // equal names wins.
        if (data && data->name == rendererName) return static_cast<int>(i);
    }
    return 0;
}

}  // namespace Corvel::TA

namespace CORVL::TA {
namespace {

struct TillingIds {
    int tilling12 = ShaderProperty::ToId("_Terrain_Tilling12_Offset");
    int tilling34 = ShaderProperty::ToId("_Terrain_Tilling34_Offset");
};

const TillingIds& Tillings() {
    static const TillingIds ids;
    return ids;
}

}  // namespace

// Zeroes both tiling vectors until UpdateTerrainTillings is called; the stored index is not
// applied here.
void ArtController::Awake() {
    ShaderGlobals::SetVector(Tillings().tilling12, {0, 0, 0, 0});
    ShaderGlobals::SetVector(Tillings().tilling34, {0, 0, 0, 0});
}

void ArtController::UpdateTerrainTillings(int index) {
    if (TerrianTillings.empty()) return;
    // With four records, -1 and 4 both become 0. An empty list has returned already, so record 0
    // exists.
    if (index < 0 || static_cast<std::size_t>(index) >= TerrianTillings.size()) index = 0;
    _tillingIndex = index;
    const TerrianTillingCfg& c = TerrianTillings[static_cast<std::size_t>(index)];
    // Two tilings share one vector: the first of the pair in x and y, the second in z and w.
    ShaderGlobals::SetVector(Tillings().tilling12, {c.Tilling1.x, c.Tilling1.y, c.Tilling2.x, c.Tilling2.y});
    ShaderGlobals::SetVector(Tillings().tilling34, {c.Tilling3.x, c.Tilling3.y, c.Tilling4.x, c.Tilling4.y});
}

}  // namespace CORVL::TA
