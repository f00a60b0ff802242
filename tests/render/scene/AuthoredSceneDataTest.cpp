/*
 * Scene JSON is fed through the engine's scene loader, and the components that come out are
 * compared with the values written in the text and with the asset objects registered beforehand.
 * The fixture's SetUp builds that path: it gives fake assets to a real asset manager and adds a
 * scene source that serves the JSON by name, so it has to finish before a test loads "Authored".
 * The first test loads that scene beside the fixture's own, runs it, reads the components and
 * unloads it, counting asset handles on both sides of the unload. The second test needs no scene:
 * it creates parameter objects through their type descriptions and sets their fields one at a time
 * from JSON.
 */
#include "framework/asset/IAssetManager.h"
#include "framework/module/FrameworkManager.h"
#include "platform/engine/scene/Scenes.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/graphics/Graphic.h"
#include "platform/ui/UILayerTypes.h"
#include "render/dynres/DynamicResolutionTest.h"
#include "render/effects/GhostLineManager.h"
#include "render/fog/HeightFog.h"
#include "render/gpuskin/SkinningAnimation.h"
#include "render/gpuskin/SkinningAnimationPlayer.h"
#include "render/post/PostLOD.h"
#include "render/reflection/SimplePlanarReflections.h"
#include "render/scene/SceneFixture.h"
#include "render/settings/RenderSettingsStack.h"
#include "render/shadow/UniqueShadowBehaviour.h"
#include "render/terrain/SimpleJointTerrain.h"
#include "render/terrain/SimpleTerrain.h"
#include "support/FakeAssetHelper.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace Corvel::SceneRenderer::Testing {
namespace {

using Engine::Color;
using Engine::SceneObject;
using Engine::Vector2;
using Engine::Vector4;

// Every render component in one scene file, its parameter assets served by
// the shared fake under the real asset manager. The controller's object is
// active, so it runs with what the file gave it; the others sit on an
// inactive object, their authored values only read.
constexpr const char* kScene = R"({"objects": [
  {"name": "scene", "components": [
    {"id": 1, "type": "Corvel.SceneRenderer.CRScene", "fields": {
      "sceneParams": {"package": "scene", "asset": "Params/main"},
      "terrainParams": {"asset": "Params/terrain"}, "ansioScale": 2.5}}]},
  {"name": "authored", "active": false, "children": [
    {"id": 10, "name": "mirror"},
    {"id": 11, "name": "hero", "components": [{"id": 12, "type": "Engine.MeshRenderer"}]},
    {"id": 13, "name": "ghostCamera", "components": [{"id": 14, "type": "Engine.Camera"}]},
    {"id": 15, "name": "sun", "components": [{"id": 16, "type": "Engine.Light"}]},
    {"id": 17, "name": "text", "components": [{"id": 18, "type": "Engine.UI.Label"}, {"id": 19, "type": "Engine.UI.Slider"}]},
    {"name": "fog", "components": [{"type": "Corvel.SceneRenderer.HeightFog", "fields": {
      "fogSetting": {"package": "scene", "asset": "Params/fog"},
      "fogMaskMinPosXZ": [-3, -4], "fogMaskMaxPosXZ": [5, 6], "fogMaskIntensity": 0.25}}]},
    {"name": "post", "components": [{"type": "Corvel.SceneRenderer.PostLOD", "fields": {"version": 2,
      "m_QualitySettings": [
        {"m_BloomEnable": false},
        {"m_BloomEnable": true, "m_OptBloomMode": 1, "m_BloomScatter": 0.5},
        {"m_BloomEnable": true, "m_OtherScreenEffectEnable": true},
        {"m_BloomEnable": true, "m_VignetteEnable": true, "m_BloomScatter": 0.75}]}}]},
    {"name": "terrain", "components": [
      {"type": "Corvel.SceneRenderer.SimpleTerrain", "fields": {
        "simpleTerrainParams": {"asset": "Params/terrain"}, "terrainPlaneY": 1.5}},
      {"type": "Corvel.SceneRenderer.SimpleJointTerrain", "fields": {"simpleTerrainParams": {"asset": "Params/terrain"}}}]},
    {"name": "crowd", "components": [{"type": "Framework.GPUSkinning.Rendering.SkinningAnimationPlayer", "fields": {
      "skinningAnimation": {"package": "scene", "asset": "Anim/crowd"}, "quality": 0, "speed": 1.5}}]},
    {"name": "water", "components": [{"type": "CV.Rendering.SimplePlanarReflections", "fields": {
      "settings": {"resolutionQuality": 1, "clipPlaneOffset": 0.2, "reflectLayers": 5, "shadows": true,
                   "reflectionAlpha": 0.3, "enableBlur": false, "blurSize": 2, "blurIterations": 6, "blurDownsample": 2},
      "target": {"ref": 10}, "planarOffset": 0.5}}]},
    {"name": "shadow", "components": [{"type": "UniqueShadowBehaviour", "fields": {"target": {"ref": 11}}}]},
    {"name": "ghost", "components": [{"type": "GhostLineManager", "fields": {
      "Character": {"ref": 11}, "GhostRenderers": [{"ref": 12}], "GhostCamera": {"ref": 14},
      "MainCamera": {"ref": 13}, "Quad": {"ref": 10}, "ActivateDistance": 7}}]},
    {"name": "template", "components": [{"type": "Extension.SceneBake.SceneTemplateBehaviour", "fields": {
      "m_AutoApplyClear": false, "SCENEComponent": {"ref": 1},
      "renderSnapShot": {"ambientIntensity": 0.5, "ambientMode": 3, "fog": true, "fogColor": [0.1, 0.2, 0.3, 1],
                         "fogMode": 1, "sun": {"ref": 16}, "reflectionBounces": 2}}}]},
    {"name": "dynres", "components": [{"type": "DynamicResolutionTest", "fields": {
      "screenText": {"ref": 18}, "slider": {"ref": 19}, "minResolutionWidthScale": 0.25,
      "scaleHeightIncrement": 0.05}}]}]}]})";

// Keeps its own shared pointer to each asset it registers, so a test can check that a component's
// reference resolved to that very object and not merely to one with equal contents.
class AuthoredSceneDataTest : public SceneFixture {
protected:
    // The base fixture comes first because the rest builds on it. The UI types are registered
    // here, ahead of any load, since the scene text names Engine.UI.Label and Engine.UI.Slider.
    void SetUp() override {
        SceneFixture::SetUp();
        Engine::UI::RegisterUILayerTypes();
        auto* manager = Framework::FrameworkManager::CreateManager<Framework::Asset::IAssetManager>();
        // These three values are not read back from the parameters. The first test looks for them
        // on the pipeline asset and the main camera, which shows that the controller carried them
        // over.
        sceneParams->shadowDistance = 77;
        sceneParams->cameraNear = 0.75f;
        sceneParams->cameraFar = 900;
        fog->fogColor = {0.5f, 0.25f, 0.125f, 1};
        terrain->ansioScale = 3;
        // The map key is package plus path, and both must match the reference in the scene text:
        // {"package": "scene", "asset": "Params/main"} leads to this entry.
        assets->Add("scene", "Params/main", Framework::SharedObject::Make(sceneParams));
        assets->Add("scene", "Params/fog", Framework::SharedObject::Make(fog));
        assets->Add("scene", "Params/terrain", Framework::SharedObject::Make(terrain));
        assets->Add("scene", "Anim/crowd", Framework::SharedObject::Make(animation));
        // The scene text refers to the terrain parameters by asset path alone, with no package.
        // This entry supplies the missing half, so "Params/terrain" is looked up in "scene".
        // Without it those three references would have no package to load from.
        packages->packageOfAsset["Params/terrain"] = "scene";
        // The manager works on the same fake helpers that the fixture holds, which is why
        // LiveHandles, read from the test, reflects what loading the scene took.
        manager->Init(assets, packages, Framework::Asset::PlayMode::OfflinePlayMode, "");
        // Answers for a single name. An empty optional tells the engine that this source has no
        // scene of the requested name.
        Engine::Scenes::AddSource([](std::string_view name) -> std::optional<std::string> {
            if (name == "Authored") return std::string(kScene);
            return std::nullopt;
        });
    }
    // Undoes SetUp in reverse: the framework managers, created on top of the base fixture, are
    // shut down before the base takes its own state away.
    void TearDown() override {
        Framework::FrameworkManager::Shutdown();
        SceneFixture::TearDown();
    }

    // Find reaches active objects only; these sit below the inactive root.
    static SceneObject& Object(std::string_view name) {
        // Walks the roots of the loaded scene, skips those not called "authored" and looks the
        // name up below the one that is. Object("fog") passes over the root "scene" and finds the
        // child "fog". It can be used only between loading and unloading.
        for (SceneObject* root : Engine::Scenes::GetSceneByName("Authored").GetRootObjects()) {
            if (root->Name() != "authored") continue;
            if (Engine::Transform* t = root->GetTransform().Find(name)) return t->GetSceneObject();
        }
        // Throwing makes a misspelt name fail the test with that name in the message, where a null
        // result would be dereferenced by the callers, which use the returned reference at once.
        throw std::runtime_error("no " + std::string(name));
    }

    // Filled in by SetUp and handed to the fake under "Params/main". Changing it after the scene
    // has loaded would change what the running controller reads, since the object is shared.
    std::shared_ptr<CRSceneParams> sceneParams = std::make_shared<CRSceneParams>();
    std::shared_ptr<ExpHeightFogParams> fog = std::make_shared<ExpHeightFogParams>();
    std::shared_ptr<SimpleTerrainParams> terrain = std::make_shared<SimpleTerrainParams>();
    // Left with its default contents, because only the identity of the animation is compared.
    std::shared_ptr<Framework::GPUSkinning::Data::SkinningAnimation> animation =
        std::make_shared<Framework::GPUSkinning::Data::SkinningAnimation>();
    // Serves the assets and counts the handles still held on them, which the end of the first test
    // relies on.
    std::shared_ptr<Framework::Testing::FakeAssetHelper> assets = std::make_shared<Framework::Testing::FakeAssetHelper>();
    std::shared_ptr<Framework::Testing::FakePackageHelper> packages =
        std::make_shared<Framework::Testing::FakePackageHelper>();
};

// Order matters here: load, run two frames so that the controller has updated, compare everything,
// then unload. The references taken from Object and GetComponent point into the loaded scene and
// must not be used after the unload at the end.
TEST_F(AuthoredSceneDataTest, EveryRenderComponentReadsItsAuthoredValuesAndAssetsFromTheSceneFile) {
    // Beside the fixture's scene, which holds the main camera.
    Engine::Scenes::LoadScene("Authored", Engine::LoadSceneMode::Additive);
    Engine::RunFrame();
    Engine::RunFrame();  // the controller's first update

    // The controller came with its parameters and runs with them.
    CRScene& scene = *SceneObject::Find("scene")->GetComponent<CRScene>();
    // Pointer equality: the loaded component shares the fixture's object. The terrain check below
    // also covers a reference that names no package.
    EXPECT_EQ(scene.sceneParams, sceneParams);
    EXPECT_EQ(scene.terrainParams, terrain);
    EXPECT_EQ(CRScene::Current(), &scene);
    // The 77, 0.75 and 900 from SetUp have travelled from the parameter asset through the
    // controller's update to the pipeline asset and to the camera of the other scene, which the
    // controller reaches as the main camera.
    EXPECT_EQ(asset->shadowDistance, 77);
    EXPECT_EQ(mainCamera->NearClipPlane(), 0.75f);
    EXPECT_EQ(mainCamera->FarClipPlane(), 900);

    auto& heightFog = *Object("fog").GetComponent<HeightFog>();
    EXPECT_EQ(heightFog.fogSetting, fog);
    // Two-element JSON arrays become vectors in x, y order, negative values included.
    EXPECT_EQ(heightFog.fogMaskMinPosXZ, (Vector2{-3, -4}));
    EXPECT_EQ(heightFog.fogMaskMaxPosXZ, (Vector2{5, 6}));
    EXPECT_EQ(heightFog.fogMaskIntensity, 0.25f);

    const auto& quality = Object("post").GetComponent<PostLOD>()->m_QualitySettings;
    // Fatal on purpose: the checks that follow index entries 0 to 3 and would read past the end of
    // a shorter list.
    ASSERT_EQ(quality.size(), 4u);
    EXPECT_FALSE(quality[0].m_BloomEnable);
    // Enums are authored as plain numbers, so the 1 in the file is cast to the enum type for the
    // comparison.
    EXPECT_EQ(quality[1].m_OptBloomMode, static_cast<RenderPipelineExtensions::OptBloomMode>(1));
    EXPECT_EQ(quality[1].m_BloomScatter, 0.5f);
    EXPECT_TRUE(quality[2].m_OtherScreenEffectEnable);
    EXPECT_TRUE(quality[3].m_VignetteEnable);
    // Entry 3 does not mention this flag while entry 2 sets it to true. A false here shows that
    // each list entry starts from its own defaults and takes nothing over from the one before.
    EXPECT_FALSE(quality[3].m_OtherScreenEffectEnable);

    // Two components on one object name the same asset, and both must end up with the same shared
    // instance. The joint terrain is read through its accessor instead of a field.
    EXPECT_EQ(Object("terrain").GetComponent<SimpleTerrain>()->simpleTerrainParams, terrain);
    EXPECT_EQ(Object("terrain").GetComponent<SimpleTerrain>()->terrainPlaneY, 1.5f);
    EXPECT_EQ(Object("terrain").GetComponent<SimpleJointTerrain>()->TerrainParams(), terrain);

    auto& player = *Object("crowd").GetComponent<Framework::GPUSkinning::Rendering::SkinningAnimationPlayer>();
    EXPECT_EQ(player.skinningAnimation, animation);
    // Authored as "quality": 0 and read back through the accessor, again as a number turned into
    // an enum.
    EXPECT_EQ(player.Quality(), static_cast<Framework::GPUSkinning::Data::Quality>(0));

    const auto& water = *Object("water").GetComponent<CV::Rendering::SimplePlanarReflections>();
    using Quality = CV::Rendering::SimplePlanarReflections::ResolutionQuality;
    // The file's 1 has to arrive as the enumerator High, so renumbering that enum would change
    // what existing scene text means.
    EXPECT_EQ(water.settings.resolutionQuality, Quality::High);
    // 0.2 has no exact binary form. Exact comparison still works because the JSON number is
    // narrowed to float and gives the same value as the literal 0.2f; comparing with the double
    // 0.2 would fail.
    EXPECT_EQ(water.settings.clipPlaneOffset, 0.2f);
    EXPECT_EQ(water.settings.reflectLayers, 5);
    EXPECT_TRUE(water.settings.shadows);
    EXPECT_EQ(water.settings.reflectionAlpha, 0.3f);
    EXPECT_FALSE(water.settings.enableBlur);
    EXPECT_EQ(water.settings.blurSize, 2.0f);
    EXPECT_EQ(water.settings.blurIterations, 6);
    EXPECT_EQ(water.settings.blurDownsample, 2.0f);
    // This field wants a scene object, so id 10 yields the object itself. The same id gives a
    // transform further down, where GhostLineManager's Quad asks for one.
    EXPECT_EQ(water.target.Get(), &Object("mirror"));
    EXPECT_EQ(water.planarOffset, 0.5f);

    SceneObject& hero = Object("hero");
    // Id 11 belongs to an object, yet the field holds its transform: the type of the field decides
    // which part of the referenced object is taken.
    EXPECT_EQ(Object("shadow").GetComponent<UniqueShadowBehaviour>()->target.Get(), &hero.GetTransform());

    const auto& ghost = *Object("ghost").GetComponent<GhostLineManager>();
    EXPECT_EQ(ghost.Character.Get(), &hero.GetTransform());
    // Stops the test before element 0 is read from an empty list.
    ASSERT_EQ(ghost.GhostRenderers.size(), 1u);
    // Id 12 names the MeshRenderer component directly. GetComponent finds the same component when
    // asked for the base type Renderer, so both sides are one address.
    EXPECT_EQ(ghost.GhostRenderers[0].Get(), hero.GetComponent<Engine::Renderer>());
    EXPECT_EQ(ghost.GhostCamera.Get(), Object("ghostCamera").GetComponent<Engine::Camera>());
    // A reference to an object gives the camera on it.
    EXPECT_EQ(ghost.MainCamera.Get(), Object("ghostCamera").GetComponent<Engine::Camera>());
    // Id 10 once more, resolved to the transform of "mirror" this time.
    EXPECT_EQ(ghost.Quad.Get(), &Object("mirror").GetTransform());
    EXPECT_EQ(ghost.ActivateDistance, 7.0f);

    const auto& sceneTemplate = *Object("template").GetComponent<Extension::SceneBake::SceneTemplateBehaviour>();
    EXPECT_FALSE(sceneTemplate.m_AutoApplyClear);
    // Crosses from the inactive root to a component below the active one, so references are
    // resolved over the whole scene and not within one root's tree.
    EXPECT_EQ(sceneTemplate.SCENEComponent.Get(), &scene);
    EXPECT_EQ(sceneTemplate.renderSnapShot.ambientIntensity, 0.5f);
    // 3 in the file stands for Flat, and the fogMode of 1 checked below stands for Linear.
    EXPECT_EQ(sceneTemplate.renderSnapShot.ambientMode, Engine::Rendering::AmbientMode::Flat);
    EXPECT_TRUE(sceneTemplate.renderSnapShot.fog);
    EXPECT_EQ(sceneTemplate.renderSnapShot.fogColor, (Color{0.1f, 0.2f, 0.3f, 1}));
    EXPECT_EQ(sceneTemplate.renderSnapShot.fogMode, Engine::Rendering::FogMode::Linear);
    // The reference sits inside the nested renderSnapShot value, so references have to be resolved
    // in nested structures as well as in a component's top-level fields.
    EXPECT_EQ(sceneTemplate.renderSnapShot.sun.Get(), Object("sun").GetComponent<Engine::Light>());
    EXPECT_EQ(sceneTemplate.renderSnapShot.reflectionBounces, 2);
    EXPECT_EQ(sceneTemplate.renderSnapShot.fogDensity, 0.0f);  // left out: the default

    const auto& dynres = *Object("dynres").GetComponent<DynamicResolutionTest>();
    // Label and slider share one object, and their separate ids, 18 and 19, keep the two
    // references apart.
    EXPECT_EQ(dynres.screenText.Get(), Object("text").GetComponent<Engine::UI::Label>());
    EXPECT_EQ(dynres.slider.Get(), Object("text").GetComponent<Engine::UI::Slider>());
    EXPECT_EQ(dynres.minResolutionWidthScale, 0.25f);
    EXPECT_EQ(dynres.scaleHeightIncrement, 0.05f);
    // Not authored in the scene text, so the component's initial 1 must survive the loading of the
    // fields around it.
    EXPECT_EQ(dynres.maxResolutionWidthScale, 1.0f);

    // The scene holds each asset once per reference and lets go with it.
    EXPECT_EQ(assets->LiveHandles(), 6);
    // The six handles are one each for Params/main, Params/fog and Anim/crowd, plus three for
    // Params/terrain, which CRScene, SimpleTerrain and SimpleJointTerrain each refer to. Adding or
    // removing an asset reference in the scene text changes that number. The unload is
    // asynchronous, so a frame has to run before the count is read again.
    Engine::Scenes::UnloadSceneAsync(Engine::Scenes::GetSceneByName("Authored"));
    Engine::RunFrame();
    EXPECT_EQ(assets->LiveHandles(), 0);
}

// The parameter assets' own fields, as an asset's authored form carries them.
TEST_F(AuthoredSceneDataTest, ParameterAssetsReadTheirAuthoredFields) {
    // One row pairs a type with the JSON for its fields and a check. The check takes the base
    // Object so that a single loop can serve unrelated parameter types.
    struct Case {
        const Framework::Type& type;
        nlohmann::json fields;
        std::function<void(const Framework::Object&)> check;
    };
    // The JSON library reads a braced list as an object when every element is a pair starting with
    // a string, and as an array otherwise. {{"fogHeight", 9}} is therefore an object, while the
    // list around the two settings becomes an array of two.
    const Case cases[] = {
        {Framework::TypeOf<ExpHeightFogParams>(),
         {{"fogColor", {0.5, 0.5, 1, 1}},
          {"noiseFogShadow", 0.25},
          {"directionalInscatteringExponent", 4},
          {"expHeightFogSettings", {{{"enable", true}, {"fogDensity", 2}}, {{"fogHeight", 9}}}}},
         [](const Framework::Object& o) {
             // An unchecked downcast, so it must name the same type as the first member of its
             // row.
             const auto& p = static_cast<const ExpHeightFogParams&>(o);
             EXPECT_EQ(p.fogColor, (Color{0.5f, 0.5f, 1, 1}));
             EXPECT_EQ(p.noiseFogShadow, 0.25f);
             EXPECT_EQ(p.directionalInscatteringExponent, 4.0f);
             // A fatal assertion leaves only this lambda, which has to return void for that; the
             // loop then goes on to the next row.
             ASSERT_EQ(p.expHeightFogSettings.size(), 2u);
             EXPECT_TRUE(p.expHeightFogSettings[0].enable);
             EXPECT_EQ(p.expHeightFogSettings[0].fogDensity, 2.0f);
             EXPECT_EQ(p.expHeightFogSettings[1].fogHeight, 9.0f);
             // The second entry authors fogHeight alone, so its fogDepthRange keeps the default of
             // 5.
             EXPECT_EQ(p.expHeightFogSettings[1].fogDepthRange, 5.0f);
         }},
        {Framework::TypeOf<SimpleTerrainParams>(),
         {{"specLightHeight", 3}, {"coverParams1", {1, 2, 3, 4}}, {"coverSpecColor1", {0, 1, 0, 1}},
          {"_Layer_Tiling", {1, 2, 3, 4}}, {"_Layer_Color0", {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}}}},
         [](const Framework::Object& o) {
             const auto& p = static_cast<const SimpleTerrainParams&>(o);
             EXPECT_EQ(p.specLightHeight, 3.0f);
             EXPECT_EQ(p.coverParams1, (Vector4{1, 2, 3, 4}));
             EXPECT_EQ(p.coverSpecColor1, (Color{0, 1, 0, 1}));
             // The last of the four authored numbers, which shows that the whole list was read and
             // not just its start. The colour check below picks the third of four in the same way.
             EXPECT_EQ(p._Layer_Tiling[3], 4.0f);
             EXPECT_EQ(p._Layer_Color0[2], (Color{0, 0, 1, 1}));
         }},
    };
    // Setting a field requires a resolver for object references. None of the fields in the table
    // is a reference, so one that answers null is enough.
    const Framework::ReferenceResolver none = [](const nlohmann::json&) -> Framework::Object* { return nullptr; };
    for (const Case& c : cases) {
        // Adds the type name to failures raised inside the check, which would otherwise not tell
        // which row they came from.
        SCOPED_TRACE(c.type.FullName());
        auto object = c.type.CreateInstance();
        // The JSON object iterates in key order, not in the order written above, so the fields
        // must not depend on being set in a certain sequence.
        for (const auto& [name, value] : c.fields.items()) {
            // A name without a matching field ends the whole test here, before the null pointer is
            // used, and the message carries that name.
            const Framework::FieldInfo* field = Engine::FindAuthoredField(c.type, name);
            ASSERT_NE(field, nullptr) << name;
            field->Set(*object, value, none);
        }
        c.check(*object);
    }
}

}  // namespace
}  // namespace Corvel::SceneRenderer::Testing
