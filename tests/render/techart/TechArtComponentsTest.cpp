/*
 * Checks that small art components carry their public fields to the place shaders read them: a
 * renderer's property block, a material or a global shader value. The tests build objects in the
 * scene fixture, fill in the fields, let the component run, then read the result back. A component
 * runs when its object is switched on, when Frames steps the scene, or when a test calls its
 * update method, so fields have to be set before that step. Several checks rely on getters that
 * come back empty for values nobody wrote. The last test covers a renderer lookup by name instead.
 */
#include "render/techart/TechArtComponents.h"
#include "render/scene/SceneFixture.h"

#include "platform/engine/asset/Sprite.h"
#include "platform/engine/object/Terrain.h"
#include "platform/render/ShaderGlobals.h"
#include "platform/ui/graphics/Graphic.h"

#include <gtest/gtest.h>

#include <optional>

namespace Corvel::SceneRenderer {
namespace {

using Engine::Vector4;
using Engine::Rendering::ShaderGlobals;
using Engine::Rendering::ShaderProperty;

// Empty when the global was never written, which lets a test tell a skipped write from a written
// zero.
std::optional<Vector4> Global(const char* name) { return ShaderGlobals::GetVector(ShaderProperty::ToId(name)); }

class TechArtTest : public Testing::SceneFixture {
protected:
    static std::shared_ptr<Engine::Material> NewMaterial(const std::string& name) {
        return std::make_shared<Engine::Material>(name, "Corvel/Scene");
    }
};

// The root stays off while it is assembled, so the components start at SetActive(true) with the
// sorting order set and the child attached. The child keeps its own inactive flag after that, so a
// search limited to active children would miss its renderer.
TEST_F(TechArtTest, RendererComponentsReachInactiveChildren) {
    Engine::SceneObject& root = Engine::SceneObject::Create("root");
    root.SetActive(false);
    Engine::SceneObject& child = Child(root.GetTransform(), "child");
    auto& hidden = child.AddComponent<Engine::MeshRenderer>();
    child.SetActive(false);
    auto& own = root.AddComponent<Engine::MeshRenderer>();
    root.AddComponent<MakeInstancing>();
    root.AddComponent<MeshRenderOrderSetter>().SotringOrder = 620;
    root.SetActive(true);
    Frames(1);

    const int property = Engine::Shader::PropertyToID("anythingExceptRightProperty");
    for (const Engine::Renderer* renderer : {&own, static_cast<Engine::MeshRenderer*>(&hidden)}) {
        Engine::MaterialPropertyBlock block;
        renderer->GetPropertyBlock(block);
        EXPECT_EQ(block.GetFloat(property), 1);
        EXPECT_EQ(renderer->SortingOrder(), 620);
    }
}

TEST_F(TechArtTest, InstanceColourReplacesTheRenderersBlock) {
    Engine::SceneObject& object = Engine::SceneObject::Create("tinted");
    auto& renderer = object.AddComponent<Engine::MeshRenderer>();
    // The renderer starts with a block of its own. The component must replace it as a whole, not
    // merge into it, so the old value has to be gone afterwards.
    Engine::MaterialPropertyBlock old;
    old.SetFloat(Engine::Shader::PropertyToID("_Old"), 3);
    renderer.SetPropertyBlock(old);
    object.AddComponent<Corvel::Rendering::InstanceColorSetting>()._instanceColor = {0.5f, 0.25f, 1, 1};
    Frames(1);
    Engine::MaterialPropertyBlock block;
    renderer.GetPropertyBlock(block);
    EXPECT_EQ(block.GetColor(Engine::Shader::PropertyToID("_InstanceColor")), (Engine::Color{0.5f, 0.25f, 1, 1}));
    EXPECT_FALSE(block.HasFloat(Engine::Shader::PropertyToID("_Old")));
}

TEST_F(TechArtTest, AlphaCutOffGoesToTheRenderersOwnCopyMadeOnce) {
    Engine::SceneObject& object = Engine::SceneObject::Create("cut");
    auto shared = NewMaterial("Leaves");
    auto& renderer = object.AddComponent<Engine::MeshRenderer>();
    // Two slots show that only the first material is swapped for a copy; "Bark" in the second
    // stays as it is.
    renderer.SetSharedMaterials({shared, NewMaterial("Bark")});
    auto& property = object.AddComponent<Corvel::Rendering::MatProperty>();
    property._AlphaCutOff = 0.4f;
    Frames(1);
    const auto copy = renderer.SharedMaterials().front();
    ASSERT_NE(copy, shared);
    EXPECT_EQ(copy->GetFloat("_AlphaCutOff"), 0.4f);
    // The shared material must stay untouched, or other renderers using it would change as well.
    EXPECT_FALSE(shared->GetFloat("_AlphaCutOff"));
    EXPECT_EQ(renderer.SharedMaterials()[1]->Name(), "Bark");

    property._AlphaCutOff = 0.7f;
    // A second run writes into the copy made before. A new copy per call would fail the pointer
    // comparison below.
    property.OnValidate();
    EXPECT_EQ(renderer.SharedMaterials().front(), copy);
    EXPECT_EQ(copy->GetFloat("_AlphaCutOff"), 0.7f);
}

TEST_F(TechArtTest, SpriteRectGivesPaddingRatiosAndOuterUVAndSkipsAnEmptyRect) {
    auto texture = std::make_shared<Engine::Texture2D>("atlas", 256, 128, Engine::TextureFormat::RGBA32);
    auto sprite = std::make_shared<Engine::Sprite>("icon", texture, Engine::Rect{64, 32, 64, 32});
    sprite->SetPadding({4, 2, 8, 6});
    auto material = NewMaterial("UIPadded");
    Engine::SceneObject& object = Engine::SceneObject::Create("image");
    auto& image = object.AddComponent<Engine::UI::Image>();
    image.SetSprite(sprite);
    image.SetMaterial(material);
    auto& setting = object.AddComponent<Corvel::Rendering::SpriteRectSetting>();
    Frames(1);
    // Padding is divided by the sprite's own size, x and z by the width 64, y and w by the height
    // 32: 4/64, 2/32, 8/64, 6/32.
    EXPECT_EQ(material->GetVector("_Padding"), (Vector4{4.0f / 64, 2.0f / 32, 8.0f / 64, 6.0f / 32}));
    // The UV is relative to the whole 256 x 128 texture, with v flipped. Horizontally 64/256 =
    // 0.25 and 128/256 = 0.5; vertically 1 - 64/128 = 0.5 and 1 - 32/128 = 0.75.
    EXPECT_EQ(material->GetVector("_OuterUV"), (Vector4{0.25f, 0.5f, 0.5f, 0.75f}));

    // A fresh material is needed here, because the first one already holds both vectors and could
    // not show that nothing was written. The width of 0 would otherwise be a divisor for the
    // padding.
    auto empty = NewMaterial("UIEmpty");
    image.SetMaterial(empty);
    image.SetSprite(std::make_shared<Engine::Sprite>("none", texture, Engine::Rect{0, 0, 0, 16}));
    setting.OnValidate();
    EXPECT_FALSE(empty->GetVector("_Padding"));
    EXPECT_FALSE(empty->GetVector("_OuterUV"));
}

TEST_F(TechArtTest, LightMapKeywordFollowsEnableAndDataNeedsItsTexture) {
    Engine::SceneObject& object = Engine::SceneObject::Create("lightmap");
    // Off until the fields are set, because enabling already publishes. Without a data texture the
    // keyword goes on but no values are written.
    object.SetActive(false);
    auto& manager = object.AddComponent<Corvel::TA::HKLightMapManager>();
    manager.RangeAndOffset = {100, 80, -50, -40};
    manager.MaxRange = 12;
    object.SetActive(true);
    EXPECT_TRUE(ShaderGlobals::IsKeywordEnabled("_CUSTOM_LIGHT_MAP_ON"));
    EXPECT_FALSE(Global("_CustomLightMapRangeAndOffset"));
    EXPECT_FALSE(ShaderGlobals::GetFloat(ShaderProperty::ToId("_CustomLightMapLightYPos")));

    manager.LightMapTextureData = std::make_shared<Engine::Texture2D>("data", 4, 4, Engine::TextureFormat::RGBA32);
    // The texture arrives while the component is already enabled, so the values have to be pushed
    // by hand.
    manager.UpdateLightData();
    EXPECT_EQ(Global("_CustomLightMapRangeAndOffset"), (Vector4{100, 80, -50, -40}));
    // The second number is MaxRange, 12.
    EXPECT_EQ(Global("_LightMapData"), (Vector4{2.2f, 12, 1, 0}));
    EXPECT_EQ(Global("_CustomLightMapDataTex_TexelSize"), (Vector4{1, 1, 1, 1}));
    EXPECT_EQ(ShaderGlobals::GetFloat(ShaderProperty::ToId("_CustomLightMapLightYPos")), 1.0f);

    manager.SetEnabled(false);
    EXPECT_FALSE(ShaderGlobals::IsKeywordEnabled("_CUSTOM_LIGHT_MAP_ON"));
}

TEST_F(TechArtTest, GroundShotCentresItsBoxAndBlendsWithTheTerrain) {
    Engine::SceneObject& terrainObject = Engine::SceneObject::Create("terrain");
    terrainObject.GetTransform().SetPosition({-500, 2, -400});
    auto& terrain = terrainObject.AddComponent<Engine::Terrain>();
    terrain.terrainData = std::make_shared<Engine::TerrainData>();
    terrain.terrainData->size = {1000, 60, 800};
    terrain.terrainData->heightmapTexture = std::make_shared<Engine::RenderTexture>(513, 513, 0, Engine::RenderTextureFormat::ARGB32);

    Engine::SceneObject& object = Engine::SceneObject::Create("ground");
    object.SetActive(false);
    object.GetTransform().SetPosition({10, 0, 20});
    auto& shot = object.AddComponent<Corvel::TA::Q5GroundShot>();
    shot.boxSize = {40, 1, 60};
    shot.TerrainObj = terrain;
    object.SetActive(true);

    // The first two values are the box size in x and z. The others are its minimum corner, the
    // position less half the size: 10 - 40/2 = -10 and 20 - 60/2 = -10. The box height plays no
    // part.
    EXPECT_EQ(shot.RangeAndOffset, (Vector4{40, 60, -10, -10}));
    EXPECT_EQ(Global("_GrassTexRangeAndOffset"), (Vector4{40, 60, -10, -10}));
    EXPECT_EQ(Global("_TerrainOffset"), (Vector4{-500, 2, -400, 0}));
    EXPECT_EQ(Global("_TerrainSize"), (Vector4{1000, 60, 800, 0}));
    const auto heightMap = ShaderGlobals::GetTexture(ShaderProperty::ToId("_TerrainHeightMap"));
    // The global holds a variant, and std::get throws on the wrong alternative, so the test stops
    // here if the height map was stored as another type.
    ASSERT_TRUE(std::holds_alternative<Engine::Rendering::RenderTargetIdentifier>(heightMap));
    EXPECT_EQ(std::get<Engine::Rendering::RenderTargetIdentifier>(heightMap).texture, terrain.terrainData->heightmapTexture);
}

TEST_F(TechArtTest, TerrainTillingsStartAtZeroAndAnOutOfRangeIndexPicksTheFirst) {
    Engine::SceneObject& object = Engine::SceneObject::Create("art");
    auto& art = object.AddComponent<CORVL::TA::ArtController>();
    EXPECT_EQ(Global("_Terrain_Tilling12_Offset"), (Vector4{0, 0, 0, 0}));
    // No tilings have been filled in yet, so even index 1 has to publish zeros instead of reading
    // past the list.
    art.UpdateTerrainTillings(1);
    EXPECT_EQ(Global("_Terrain_Tilling12_Offset"), (Vector4{0, 0, 0, 0}));

    // A set has four pairs. The first two are packed into the 12 vector and the last two into the
    // 34 vector.
    art.TerrianTillings = {{{1, 2}, {3, 4}, {5, 6}, {7, 8}}, {{9, 10}, {11, 12}, {13, 14}, {15, 16}},
                           {{17, 18}, {19, 20}, {21, 22}, {23, 24}}};
    art.UpdateTerrainTillings(2);
    EXPECT_EQ(art._tillingIndex, 2);
    EXPECT_EQ(Global("_Terrain_Tilling12_Offset"), (Vector4{17, 18, 19, 20}));
    EXPECT_EQ(Global("_Terrain_Tilling34_Offset"), (Vector4{21, 22, 23, 24}));
    for (int index : {5, -1}) {
        // The 7 proves that the call resets the index itself. In the second round the globals
        // already hold the first set, so they alone would not show it.
        art._tillingIndex = 7;
        art.UpdateTerrainTillings(index);
        EXPECT_EQ(art._tillingIndex, 0);
        EXPECT_EQ(Global("_Terrain_Tilling12_Offset"), (Vector4{1, 2, 3, 4}));
        EXPECT_EQ(Global("_Terrain_Tilling34_Offset"), (Vector4{5, 6, 7, 8}));
    }
}

TEST_F(TechArtTest, RendererIndexByName) {
    auto second = std::make_shared<Engine::Rendering::RendererData>();
    second->name = "UIRenderer";
    auto third = std::make_shared<Engine::Rendering::RendererData>();
    // The duplicate name checks that the first match wins: the lookup must give 1, not 2.
    third->name = "UIRenderer";
    asset->rendererDataList.push_back(second);
    asset->rendererDataList.push_back(third);
    Engine::Rendering::RenderPipeline::SetActiveAsset(asset);

    struct Case {
        const char* name;
        int index;
    };
    for (const Case& c : {Case{"ForwardRenderer", 0}, Case{"UIRenderer", 1}, Case{"Missing", 0}}) {
        EXPECT_EQ(Corvel::TA::RenderUtility::GetRendererIndex(c.name), c.index) << c.name;
    }
    // A missing name gives 0 without a warning, so a caller cannot tell it from a real match at
    // index 0.
    EXPECT_TRUE(console.empty());

    // An unreadable list and a missing pipeline asset also give 0, but these log one warning each,
    // hence two messages.
    asset->rendererDataListReadable = false;
    EXPECT_EQ(Corvel::TA::RenderUtility::GetRendererIndex("UIRenderer"), 0);
    Engine::Rendering::RenderPipeline::SetActiveAsset(nullptr);
    EXPECT_EQ(Corvel::TA::RenderUtility::GetRendererIndex("UIRenderer"), 0);
    ASSERT_EQ(console.size(), 2u);
    for (const auto& message : console) EXPECT_EQ(message.type, Engine::LogType::Warning);
}

}  // namespace
}  // namespace Corvel::SceneRenderer
