/*
 * Drives the scene controller through enabling, frames, disabling and destruction, and checks what
 * it leaves in shared places: the pipeline asset's shadow distance, the camera planes, the shadow
 * region statics and the shader globals. A typical test creates a scene with parameters, sets up
 * the state it wants to see changed or kept, enables the controller, runs frames and reads that
 * state back. Much of it is static and outlives a single controller, so the order of enabling,
 * writing and running frames decides what a check proves. The light direction is compared with
 * results computed by a Python script.
 */
#include "render/fog/HeightFog.h"
#include "render/lights/CRAddLightsCtr.h"
#include "render/scene/CRScene.h"
#include "render/scene/SceneFixture.h"
#include "support/Command.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>

namespace Corvel::SceneRenderer {
namespace {

using Engine::Rendering::ShaderGlobals;
using Engine::Rendering::ShaderProperty;
using RenderPipelineExtensions::ShadowUtils;

// Falls back to a vector of -9s when the global is not set, so a comparison fails with a
// recognisable value instead of throwing. A test for absence has to ask ShaderGlobals directly,
// because this helper hides it.
Engine::Vector4 GlobalVector(const char* name) {
    return ShaderGlobals::GetVector(ShaderProperty::ToId(name)).value_or(Engine::Vector4{-9, -9, -9, -9});
}

class CRSceneTest : public Testing::SceneFixture {
protected:
    // Counts only console warnings that mention sceneParams, so unrelated messages from the engine
    // do not disturb the expected number.
    int Warnings() const {
        return static_cast<int>(std::count_if(console.begin(), console.end(), [](const Message& m) {
            return m.type == Engine::LogType::Warning && m.condition.find("sceneParams") != std::string::npos;
        }));
    }
};

// Steps through the order of choice: no camera set gives the main one, a set camera wins, and a
// destroyed one counts as not set without anyone clearing it.
TEST_F(CRSceneTest, SceneCameraFallsBackToTheMainCameraOnEveryRead) {
    EXPECT_EQ(CRScene::SceneCamera(), mainCamera);
    Engine::Camera& other = NewCamera("other");
    CRScene::SetSceneCamera(&other);
    EXPECT_EQ(CRScene::SceneCamera(), &other);
    Engine::Destroy(&other.GetSceneObject());
    // Lets the destruction take effect before the camera is asked for again.
    Frames();
    EXPECT_EQ(CRScene::SceneCamera(), mainCamera);
    // With the set camera gone and the main one disabled there is nothing left to fall back to, so
    // callers have to be ready for null.
    mainCamera->SetEnabled(false);
    EXPECT_EQ(CRScene::SceneCamera(), nullptr);
}

TEST_F(CRSceneTest, EnablingFindsTheEnvironmentAndItsControllersAndTakesOverTheShadowDistance) {
    // Stands for whatever the project had before the controller came. 42 differs from the
    // controller's 180, so taking over and restoring can be told apart.
    asset->shadowDistance = 42;
    CRScene& scene = NewScene("scene");
    Engine::SceneObject& envObject = Child(scene, "env");
    // The environment starts inactive, so the controller has to search inactive children too and
    // then switch on what it finds.
    envObject.SetActive(false);
    CREnvironment& env = envObject.AddComponent<CREnvironment>();
    HeightFog& fog = Child(env, "fog").AddComponent<HeightFog>();
    CRAddLightsCtr& lights = Child(env, "lights").AddComponent<CRAddLightsCtr>();
    Engine::SceneObject& hidden = Child(env, "hidden");
    // A second HeightFog on an inactive object; the controller is expected to hold the active one.
    hidden.SetActive(false);
    hidden.AddComponent<HeightFog>();

    Enable(scene);
    EXPECT_EQ(CRScene::Current(), &scene);
    EXPECT_EQ(scene.Environment(), &env);
    EXPECT_TRUE(envObject.ActiveSelf());
    EXPECT_EQ(scene.HeightFogCtrl(), &fog);
    EXPECT_EQ(scene.AddLightsCtr(), &lights);
    EXPECT_EQ(ShadowDistance(), 180);
    // The previous distance is kept here for as long as the controller is in charge. After
    // disabling, the optional must be empty again, so that the next enabling saves a fresh value
    // and not an old one.
    EXPECT_EQ(scene._shadowDistance, 42.0f);

    scene.SetEnabled(false);
    EXPECT_FALSE(envObject.ActiveSelf());
    EXPECT_EQ(ShadowDistance(), 42);
    EXPECT_FALSE(scene._shadowDistance.has_value());

    // Deactivating the whole template takes the same road.
    scene.SetEnabled(true);
    scene.GetSceneObject().SetActive(false);
    // ActiveSelf is the telling check: below an inactive parent ActiveInHierarchy would be false
    // even if the controller had done nothing.
    EXPECT_FALSE(envObject.ActiveSelf());
    EXPECT_EQ(ShadowDistance(), 42);
    scene.GetSceneObject().SetActive(true);
    // Parent and environment must both be on now, which is what ActiveInHierarchy covers.
    EXPECT_TRUE(envObject.ActiveInHierarchy());
    EXPECT_EQ(ShadowDistance(), 180);
}

TEST_F(CRSceneTest, DisablingRestoresTheShadowDistanceAfterCameraHeightChanges) {
    asset->shadowDistance = 42;
    CRScene& scene = NewScene("scene", std::make_shared<CRSceneParams>(), true);
    Enable(scene);
    // Moving the camera makes the controller write a new shadow distance: 140 at height 100, then
    // 50 at height 10. The saved 42 must not be replaced by either of them.
    mainCamera->GetTransform().SetPosition({0, 100, 0});
    Frames();
    EXPECT_EQ(ShadowDistance(), 140);
    EXPECT_EQ(mainCamera->NearClipPlane(), 2);
    EXPECT_EQ(mainCamera->FarClipPlane(), 1200);
    mainCamera->GetTransform().SetPosition({0, 10, 0});
    Frames();
    EXPECT_EQ(ShadowDistance(), 50);
    // Two distances have been written since enabling, and the restored one is still the 42 from
    // before, not the latest 50.
    scene.SetEnabled(false);
    EXPECT_EQ(ShadowDistance(), 42);
}

TEST_F(CRSceneTest, EachFrameSetsCameraShadowsAndRegionFromTheParameters) {
    auto params = std::make_shared<CRSceneParams>();
    params->shadowDistance = 77;
    params->cameraNear = 0.7f;
    params->cameraFar = 700;
    params->effectColorScale = {0.2f, 0.3f, 0.4f, 0.5f};
    params->actorAddLightingScale = 0.6f;
    CRScene& scene = NewScene("scene", params);
    Engine::Light& light = Engine::SceneObject::Create("sun").AddComponent<Engine::Light>();
    scene.mainLight = &light;
    CRAddLightsCtr& lights = Engine::SceneObject::Create("lights").AddComponent<CRAddLightsCtr>();
    // This light controller is not a child of the scene's object, so it is handed over explicitly
    // instead of being found below an environment.
    scene.SetAddLightsCtr(&lights);
    Enable(scene);
    // Overwrites what enabling has just set. The 77 expected below can then come only from the
    // per-frame update, not from Enable.
    asset->shadowDistance = 1;
    Frames();

    EXPECT_EQ(ShadowDistance(), 77);
    EXPECT_EQ(mainCamera->NearClipPlane(), 0.7f);
    EXPECT_EQ(mainCamera->FarClipPlane(), 700);
    EXPECT_EQ(mainCamera->GetOpaqueSortMode(), Engine::OpaqueSortMode::NoDistanceSort);
    EXPECT_EQ(Engine::Rendering::SceneCameras::GetShadowProjection(), Engine::Rendering::ShadowProjection::CloseFit);
    EXPECT_TRUE(light.UseViewFrustumForShadowCasterCull());
    // With parameters and no override the region has offsets of 0.1 and scales of 0.8. The
    // override test expects the neutral 0 and 1 for the same four values.
    EXPECT_EQ(ShadowUtils::s_offsetShadowX, 0.1f);
    EXPECT_EQ(ShadowUtils::s_offsetShadowY, 0.1f);
    EXPECT_EQ(ShadowUtils::s_sizeXScale, 0.8f);
    EXPECT_EQ(ShadowUtils::s_sizeYScale, 0.8f);
    EXPECT_EQ(ShaderGlobals::GetColor(ShaderProperty::ToId("_Scene_EffectColorScale")),
              (Engine::Color{0.2f, 0.3f, 0.4f, 0.5f}));
    // actorAddLightingScale ends up in the x component of the light controller's own vector.
    EXPECT_EQ(lights._Custon_LIGHTING_PARAM0.x, 0.6f);
}

TEST_F(CRSceneTest, AnOverrideLeavesCameraAndShadowDistanceAloneAndNeutralisesTheRegion) {
    CRScene& scene = NewScene("scene", std::make_shared<CRSceneParams>(), true);
    Enable(scene);
    // One ordinary frame first, so that the region is set to its normal values and the neutral
    // ones checked later show a reset, not an untouched start.
    Frames();
    CRSceneCtrlOverride& ctrlOverride = Engine::SceneObject::Create("cutscene").AddComponent<CRSceneCtrlOverride>();
    // Values that the controller would not choose by itself. They have to survive two frames,
    // which shows that it stops writing while an override exists.
    mainCamera->SetNearClipPlane(3);
    mainCamera->SetFarClipPlane(33);
    asset->shadowDistance = 333;
    Frames(2);
    EXPECT_EQ(mainCamera->NearClipPlane(), 3);
    EXPECT_EQ(mainCamera->FarClipPlane(), 33);
    EXPECT_EQ(ShadowDistance(), 333);
    // The region is not left alone like the camera: it is actively put back to offset 0 and scale
    // 1.
    EXPECT_EQ(ShadowUtils::s_offsetShadowX, 0);
    EXPECT_EQ(ShadowUtils::s_offsetShadowY, 0);
    EXPECT_EQ(ShadowUtils::s_sizeXScale, 1);
    EXPECT_EQ(ShadowUtils::s_sizeYScale, 1);

    // A destroyed override counts as gone.
    Engine::Destroy(&ctrlOverride.GetSceneObject());
    // Nothing tells the controller that the override is gone, yet it takes the shadow distance and
    // the region back within these frames.
    Frames(2);
    EXPECT_EQ(ShadowDistance(), 50);
    EXPECT_EQ(ShadowUtils::s_sizeXScale, 0.8f);
}

TEST_F(CRSceneTest, WithoutParametersItWarnsOnceAndTouchesNothingItWouldRead) {
    asset->shadowDistance = 42;
    CRScene& scene = NewScene("scene", nullptr);
    Enable(scene);
    // Three frames with the parameters missing, so a warning given on every update would be
    // counted three times.
    Frames(3);
    EXPECT_EQ(Warnings(), 1);
    EXPECT_EQ(ShadowDistance(), 42);
    EXPECT_EQ(ShadowUtils::s_sizeXScale, 1);
    // Reads the optional directly, since the point is that the global was never written, not that
    // it holds some default.
    EXPECT_FALSE(ShaderGlobals::GetColor(ShaderProperty::ToId("_Scene_EffectColorScale")).has_value());
    EXPECT_FALSE(ShaderGlobals::GetVector(ShaderProperty::ToId("_CoverGlobalParams0")).has_value());
    // The controller did not take the distance over, so disabling must leave the 42 as it is.
    scene.SetEnabled(false);
    EXPECT_EQ(ShadowDistance(), 42);
}

TEST_F(CRSceneTest, ShaderLevelSetsTheQualityKeywords) {
    // A level to set and the state of both keywords after one frame. The steps depend on their
    // order: 5 and -1 follow level 3 and keep _ULTRA_LOW, 0 clears both, and 4 follows level 2 and
    // keeps _LOW.
    struct Step {
        int level;
        bool low;
        bool ultraLow;
    };
    // Levels outside 0..3 keep what the last valid one set.
    const Step steps[] = {{2, true, false}, {1, false, false}, {3, false, true}, {5, false, true},
                          {-1, false, true}, {0, false, false}, {2, true, false}, {4, true, false}};
    CRScene& scene = NewScene("scene");
    Enable(scene);
    for (const Step& step : steps) {
        CRScene::shaderLevel = step.level;
        Frames();
        EXPECT_EQ(ShaderGlobals::IsKeywordEnabled("_LOW"), step.low) << step.level;
        EXPECT_EQ(ShaderGlobals::IsKeywordEnabled("_ULTRA_LOW"), step.ultraLow) << step.level;
    }
    CRScene::shaderLevel = 3;
    // Called directly, without a frame. The last step left level 2's keywords in place, so
    // _ULTRA_LOW can be on only because this call applied level 3.
    CRScene::StaticLateUpdate();
    EXPECT_TRUE(ShaderGlobals::IsKeywordEnabled("_ULTRA_LOW"));
}

TEST_F(CRSceneTest, CoverGlobalsTakeMeltingAnisotropyAndLinearColours) {
    auto params = std::make_shared<CRSceneParams>();
    params->coverParams0 = {1, 2, 3, 4};
    params->coverParams3 = {5, 6, 7, 8};
    params->otherParam0 = {9, 10, 11, 12};
    // Values of the published sRGB curve.
    params->coverColor0 = {0.5f, 0.04045f, 1, 0.3f};
    params->coverSpecColor1 = {0, 0.25f, 0.75f, 0.9f};
    params->sceneNoise = std::make_shared<Engine::Texture2D>("noise", 1, 1, Engine::TextureFormat::RGBA32);
    params->outlineNightDark = 0.4f;
    params->colorScaleAddFor3DUIText = 0.6f;
    CRScene& scene = NewScene("scene", params);
    // Both are set before enabling, and no frame runs afterwards, so the globals below must be
    // written by enabling itself with these values already taken in.
    scene.SetCoverMelting(0.25f);
    scene.SetAnsioScale(2);
    Enable(scene);

    // Melting replaces the z of coverParams0: the authored 3 gives way to 0.25 while the other
    // components pass through.
    EXPECT_EQ(GlobalVector("_CoverGlobalParams0"), (Engine::Vector4{1, 2, 0.25f, 4}));
    // Here z is multiplied, not replaced: the authored 7 times the anisotropy scale 2 gives 14.
    EXPECT_EQ(GlobalVector("_CoverGlobalParams3"), (Engine::Vector4{5, 6, 14, 8}));
    EXPECT_EQ(GlobalVector("_GlobalOtherParam0"), (Engine::Vector4{9, 10, 11, 12}));
    const auto c0 = ShaderGlobals::GetColor(ShaderProperty::ToId("_CoverColor0")).value();
    // On the curved part of sRGB: ((0.5 + 0.055) / 1.055) to the power 2.4 is about 0.2140.
    EXPECT_NEAR(c0.r, 0.2140, 1e-4);
    // 0.04045 is where the straight part of the curve ends, so the result is 0.04045 / 12.92,
    // about 0.0031308. The tight tolerance suits so small a number.
    EXPECT_NEAR(c0.g, 0.0031308, 1e-7);
    EXPECT_NEAR(c0.b, 1, 1e-6);
    // Alpha is not a colour channel and stays as authored, hence the exact comparison.
    EXPECT_EQ(c0.a, 0.3f);
    const auto c1 = ShaderGlobals::GetColor(ShaderProperty::ToId("_CoverSpecColor1")).value();
    EXPECT_NEAR(c1.g, 0.0508761, 1e-6);
    EXPECT_NEAR(c1.b, 0.5225216, 1e-6);
    EXPECT_EQ(c1.a, 0.9f);
    // The texture global is a variant. std::get throws if it holds another kind, so this checks
    // the kind as well as the identity.
    EXPECT_EQ(std::get<std::shared_ptr<const Engine::Texture2D>>(
                  ShaderGlobals::GetTexture(ShaderProperty::ToId("_SceneNoise"))),
              params->sceneNoise);
    EXPECT_EQ(ShaderGlobals::GetFloat(ShaderProperty::ToId("_OutlineNightDark")), 0.4f);
    EXPECT_EQ(ShaderGlobals::GetFloat(ShaderProperty::ToId("_3DUI_ColorScaleAdd")), 0.6f);
    EXPECT_FALSE(ShaderGlobals::GetFloat(ShaderProperty::ToId("_DayTime")).has_value());
}

TEST_F(CRSceneTest, ComputeDirectionAgreesWithTheNumPyReference) {
    // The reference needs numpy, and a machine without it skips the test instead of reporting a
    // failure.
    if (Framework::Testing::RunCommand("/usr/bin/python3 -c 'import numpy'").status != 0)
        GTEST_SKIP() << "python3-numpy is not installed";
    struct Case {
        // An empty optional means that the scene has no main light.
        std::optional<Engine::Vector3> light;
        float height;
        float rotation;
    };
    const Case cases[] = {{Engine::Vector3{50, 30, 0}, 10, 20},
                          {std::nullopt, 10, 20},
                          {Engine::Vector3{120, 10, 0}, 10, 20},
                          {Engine::Vector3{-30, 200, 15}, 5, -40},
                          {Engine::Vector3{0, 0, 0}, 0, 0}};
    nlohmann::json args = nlohmann::json::array();
    for (const Case& c : cases) {
        // With a light the value is an array of three numbers, without one it is JSON null, so the
        // script can tell the two apart.
        args.push_back({{"light", c.light ? nlohmann::json{c.light->x, c.light->y, c.light->z} : nlohmann::json()},
                        {"height", c.height},
                        {"rotation", c.rotation}});
    }
    // All cases go over in one call as a single shell argument. The JSON holds only fixed keys and
    // numbers, so no single quote can end the quoting early.
    const auto result = Framework::Testing::RunCommand("/usr/bin/python3 '" CORVEL_RENDER_TEST_DIR
                                                       "/scene/light_direction.py' '" + args.dump() + "'");
    // Checked before parsing, because the output of a failed run is an error text and not JSON.
    ASSERT_EQ(result.status, 0) << result.output;
    const auto expected = nlohmann::json::parse(result.output);

    CRScene& scene = NewScene("scene");
    Engine::Light& light = Engine::SceneObject::Create("sun").AddComponent<Engine::Light>();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // One light is turned for each case and detached for the case without one, so a stale main
        // light cannot leak into that row.
        scene.mainLight = cases[i].light ? &light : nullptr;
        if (cases[i].light) light.GetTransform().SetEulerAngles(*cases[i].light);
        const Engine::Vector3 d = scene.ComputeDirection(cases[i].height, cases[i].rotation);
        // The outer index is the case and the inner one the component. The controller computes in
        // float and the reference is read as double, so a small tolerance is needed.
        EXPECT_NEAR(d.x, expected[i][0].get<double>(), 1e-5) << i;
        EXPECT_NEAR(d.y, expected[i][1].get<double>(), 1e-5) << i;
        EXPECT_NEAR(d.z, expected[i][2].get<double>(), 1e-5) << i;
    }
    // The main light's own direction with no offsets.
    light.GetTransform().SetEulerAngles({50, 30, 0});
    scene.mainLight = &light;
    // Together with the light at (50, 30, 0), height 10 and rotation 20 repeat the first case. The
    // direction that RefreshCoverParams publishes can therefore be held against expected[0].
    scene.sceneParams->specLightHeight = 10;
    scene.sceneParams->specLightRotation = 20;
    scene.RefreshCoverParams();
    const Engine::Vector4 dir = GlobalVector("_CoverSpecularLightingDir");
    EXPECT_NEAR(dir.x, expected[0][0].get<double>(), 1e-5);
    EXPECT_NEAR(dir.y, expected[0][1].get<double>(), 1e-5);
    EXPECT_NEAR(dir.z, expected[0][2].get<double>(), 1e-5);
    EXPECT_EQ(dir.w, 0);
}

TEST_F(CRSceneTest, CurrentIsTheLastUpdatedAndNoneOnceDestroyed) {
    CRScene& first = NewScene("first");
    CRScene& second = NewScene("second");
    Enable(first);
    Enable(second);
    EXPECT_EQ(CRScene::Current(), &second);
    // The first controller is still enabled, so its next update makes it current again without a
    // new call to Enable.
    second.SetEnabled(false);
    Frames();
    EXPECT_EQ(CRScene::Current(), &first);
    Engine::Destroy(&first.GetSceneObject());
    // With the last controller destroyed, Current must give null and not a pointer to a dead
    // object.
    Frames();
    EXPECT_EQ(CRScene::Current(), nullptr);
}

TEST_F(CRSceneTest, LodDirtyIsClearedAfterTheUpdatesAndFogDispelLevelsShift) {
    CRScene& scene = NewScene("scene");
    Enable(scene);
    CRScene::lodDirty = true;
    // The flag is static and shared by whoever reads it during the frame. One full frame is enough
    // to clear it.
    Frames();
    EXPECT_FALSE(CRScene::lodDirty);

    // Two notifications make the result independent of earlier state: the first sets the current
    // level to 0, and the second moves that 0 to the last level and makes 1 current.
    CRScene::NotifyFogDispelLevel(0);
    CRScene::NotifyFogDispelLevel(1);
    EXPECT_EQ(CRScene::currentFogDispelLevel, 1);
    EXPECT_EQ(CRScene::lastFogDispelLevel, 0);
}

}  // namespace
}  // namespace Corvel::SceneRenderer
