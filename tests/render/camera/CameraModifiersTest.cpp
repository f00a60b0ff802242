/*
 * Checks render settings driven by the camera: a blur pass that sends the camera colour through a
 * temporary texture, clip planes fitted to a ground and a ceiling, and shadow distances set by two
 * modifiers. Most tests place the main camera, step frames, and read back the recorded commands,
 * material values or distances. For the distance checks the camera looks straight down, so the
 * expected hit follows from its height alone. Ray and plane intersection is also tested by itself
 * at the limit of float precision.
 */
#include "render/camera/CameraModifiers.h"
#include "render/post/TiltShiftRenderFeature.h"
#include "render/scene/SceneFixture.h"

#include "platform/engine/math/Plane.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/render/CommandBuffer.h"
#include "platform/render/ScriptableRenderContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace Corvel::SceneRenderer {
namespace {

using Engine::Rendering::CommandType;
using Engine::Rendering::RenderPipeline;

class TiltShiftTest : public Testing::SceneFixture {
protected:
    std::shared_ptr<TiltShiftRenderFeature> NewFeature(std::shared_ptr<Engine::Material> material) {
        auto feature = std::make_shared<TiltShiftRenderFeature>();
        feature->settings.mMat = std::move(material);
        feature->settings.Samples = 16;
        feature->settings.Radius = 2;
        feature->settings.Offset = 0.25f;
        feature->settings.UseDistortion = false;
        Activate({feature});
        return feature;
    }
    // The text has to match the logged warning exactly; it says that the blit material is missing.
    // The console gathers messages over frames, so two warnings a frame give 2 and then 4.
    int Warnings() const {
        return static_cast<int>(std::count_if(console.begin(), console.end(), [](const Message& m) {
            return m.condition == "丢失blit材质" && m.type == Engine::LogType::Warning;
        }));
    }
};

TEST_F(TiltShiftTest, WithoutMaterialNoPassRunsAndBothStepsWarnEveryFrame) {
    NewFeature(nullptr);
    Frames(1);
    const auto& passes = CameraNamed("main").passes;
    EXPECT_EQ(std::count(passes.begin(), passes.end(), "ZKPostEffectRender"), 0);
    EXPECT_EQ(Warnings(), 2);
    Frames(1);
    EXPECT_EQ(Warnings(), 4);
}

TEST_F(TiltShiftTest, BlurRoundTripsTheCameraColourThroughATemporaryReleasedAtCleanUp) {
    auto material = std::make_shared<Engine::Material>("TiltShift", "Hidden/TiltShift");
    // Switched on beforehand so that the pass has to switch it off; otherwise the keyword check
    // below would hold without any work.
    material->EnableKeyword("USE_DISTORTION");
    auto feature = NewFeature(material);
    Frames(1);

    const auto& record = CameraNamed("main");
    EXPECT_EQ(std::count(record.passes.begin(), record.passes.end(), "ZKPostEffectRender"), 1);
    const std::string color = RenderPipeline::Renderer(0)->cameraColorTarget().Name();
    const auto blits = Blits(record);
    const auto at = std::find(blits.begin(), blits.end(), color + ">temporaryColorTexture#1");
    ASSERT_NE(at, blits.end());
    // Guards the read of the next entry. The copy back must follow the blur directly, with no
    // other blit between them.
    ASSERT_NE(at + 1, blits.end());
    EXPECT_EQ(*(at + 1), "temporaryColorTexture>" + color + "#-1");

    // Samples and radius, then the size of one texel in a 1080 x 1920 target.
    EXPECT_EQ(material->GetVector("_Params"), (Engine::Vector4{16, 2, 1.0f / 1080, 1.0f / 1920}));
    // The values have the form c, s, -s, c of a 2 x 2 rotation matrix: the squares of 0.7373688
    // and 0.6754904 add up to 1, so turning a vector keeps its length.
    EXPECT_EQ(material->GetVector("_GoldenRot"), (Engine::Vector4{-0.7373688f, 0.6754904f, -0.6754904f, -0.7373688f}));
    EXPECT_EQ(material->GetVector("_Gradient"), (Engine::Vector4{0.25f, 1, 1, 0}));
    EXPECT_EQ(material->GetVector("_Distortion"), (Engine::Vector4{5, 1, 0, 0}));
    EXPECT_FALSE(material->IsKeywordEnabled("USE_DISTORTION"));

    const int temporary = Engine::Rendering::ShaderProperty::ToId("temporaryColorTexture");
    const auto releases = Of(record, CommandType::ReleaseTemporaryRT);
    EXPECT_TRUE(std::any_of(releases.begin(), releases.end(), [&](const auto* c) { return c->nameId == temporary; }));
    EXPECT_TRUE(record.unreleasedTemporaries.empty());
    EXPECT_EQ(Engine::RenderTexture::TemporariesInUse(), startingTemporaries);
    EXPECT_EQ(Warnings(), 0);
}

TEST_F(TiltShiftTest, AZeroSizeTargetKeepsTheLastTexelSize) {
    auto material = std::make_shared<Engine::Material>("TiltShift", "Hidden/TiltShift");
    TiltShiftRenderPass pass(400, material, 0, 1, 1, 8, 3, true, 5, 1, "ZKPostEffectRender");
    pass.Setup(Engine::Rendering::RenderTargetIdentifier::Temporary(Engine::Rendering::ShaderProperty::ToId("_Src")),
               Engine::Rendering::RenderTargetIdentifier::CameraTarget());
    Engine::Rendering::RenderingData data;
    // Each run also performs the cleanup, so the temporary texture taken by Execute is released
    // before the next run.
    const auto run = [&](int w, int h) {
        data.cameraData.cameraTargetDescriptor.width = w;
        data.cameraData.cameraTargetDescriptor.height = h;
        Engine::Rendering::CameraRecord record;
        Engine::Rendering::ScriptableRenderContext context(record);
        pass.Execute(context, data);
        Engine::Rendering::CommandBuffer cleanup;
        pass.OnCameraCleanup(cleanup);
        context.ExecuteCommandBuffer(cleanup);
    };
    run(100, 50);
    EXPECT_EQ(material->GetVector("_Params"), (Engine::Vector4{8, 3, 0.01f, 0.02f}));
    EXPECT_TRUE(material->IsKeywordEnabled("USE_DISTORTION"));
    pass.Offset = 0.5f;
    run(0, 0);
    // The texel size from the 100 x 50 run, 1 / 100 and 1 / 50, stays, as a size of 0 has no
    // reciprocal. The changed offset in the gradient shows that the rest of the material is still
    // updated.
    EXPECT_EQ(material->GetVector("_Params"), (Engine::Vector4{8, 3, 0.01f, 0.02f}));
    EXPECT_EQ(material->GetVector("_Gradient"), (Engine::Vector4{0.5f, 1, 1, 0}));
}

TEST(PlaneRaycast, ParallelWithinEightOfTheSmallestFloat) {
    constexpr float tiny = std::numeric_limits<float>::denorm_min();
    const Engine::Plane ground({0, 1, 0}, {0, 0, 0});
    Engine::Ray ray;
    ray.origin = {0, 1, 0};
    float enter = -1;

    // Seven of the smallest floats count as parallel to the plane, and enter is set to 0 instead
    // of keeping its earlier -1.
    ray.direction = {1, -7 * tiny, 0};
    EXPECT_FALSE(ground.Raycast(ray, enter));
    EXPECT_EQ(enter, 0);
    ray.direction = {1, -8 * tiny, 0};
    EXPECT_TRUE(ground.Raycast(ray, enter));
    // A height of 1 divided by so small a slope is beyond the largest float, so only the sign is
    // checked.
    EXPECT_GT(enter, 0);
    ray.direction = {0, 1, 0};
    EXPECT_FALSE(ground.Raycast(ray, enter));
    // A plane behind the origin also returns false, but enter then holds the negative distance,
    // which tells this case from a parallel ray.
    EXPECT_EQ(enter, -1);
    ray.direction = {0, -1, 0};
    EXPECT_TRUE(ground.Raycast(ray, enter));
    EXPECT_FLOAT_EQ(enter, 1);
}

class CameraModifierTest : public Testing::SceneFixture {
protected:
    void Place(float height, float pitch) {
        mainCamera->GetTransform().SetPosition({0, height, 0});
        mainCamera->GetTransform().SetRotation(Engine::Quaternion::Euler(pitch, 0, 0));
    }
    // Distance from a camera looking straight down to where the ray through
    // the top-left corner of its view meets a plane `drop` below it.
    static float CornerDistance(double drop) {
        // With a half angle of 30 degrees, the corner ray moves t upward and t * aspect sideways
        // for each unit forward. Its length per unit of drop is the square root of 1 + t^2 * (1 +
        // aspect^2), about 1.1995.
        const double t = std::tan(30.0 * std::numbers::pi / 180);
        const double aspect = 1080.0 / 1920.0;
        return static_cast<float>(drop * std::sqrt(1 + t * t * (1 + aspect * aspect)));
    }
    // The camera height at which that distance to y = -5 is `distance`.
    static float HeightFor(float distance) { return distance / CornerDistance(1) - 5; }
};

TEST_F(CameraModifierTest, ClipPlanesFitTheGroundAndCeilingWithHysteresis) {
    Place(50, 90);
    auto& modifier = mainCamera->GetSceneObject().AddComponent<Corvel::Render::CameraClipPlaneModifier>();
    Frames(1);
    // Planes never built: nothing changes.
    EXPECT_FLOAT_EQ(mainCamera->FarClipPlane(), 1000);
    EXPECT_FLOAT_EQ(mainCamera->NearClipPlane(), 0.3f);

    modifier.ReCreatePlane();
    Frames(1);
    // Straight down from 50, depth equals drop, so far 50 and near 20 match planes at heights 0
    // and 30.
    EXPECT_NEAR(mainCamera->FarClipPlane(), 50, 1e-3);
    EXPECT_NEAR(mainCamera->NearClipPlane(), 20, 1e-3);

    const float far = mainCamera->FarClipPlane();
    // The far plane is moved by less than the tolerance and must stay as set, while the near plane
    // is off by 5 and must be fitted again.
    mainCamera->SetFarClipPlane(far + 0.0005f);
    mainCamera->SetNearClipPlane(25);
    Frames(1);
    EXPECT_EQ(mainCamera->FarClipPlane(), far + 0.0005f);
    EXPECT_NEAR(mainCamera->NearClipPlane(), 20, 1e-3);
}

TEST_F(CameraModifierTest, ClipPlanesStayWhenTheViewTopIsAboveTheHorizon) {
    // Pitched 40 degrees up with 30 degrees to either side, the view spans 10 to 70 degrees above
    // the horizon, so its rays never come down to a plane.
    Place(50, -40);
    mainCamera->GetSceneObject().AddComponent<Corvel::Render::CameraClipPlaneModifier>().ReCreatePlane();
    Frames(2);
    EXPECT_FLOAT_EQ(mainCamera->FarClipPlane(), 1000);
    EXPECT_FLOAT_EQ(mainCamera->NearClipPlane(), 0.3f);
}

TEST_F(CameraModifierTest, ShadowDistanceFollowsTheCornerHitAfterTheSceneControllerAndComesBackAtDisable) {
    auto params = std::make_shared<CRSceneParams>();
    params->shadowDistance = 180;
    CRScene& scene = NewScene("scene", params);
    Enable(scene);
    Place(HeightFor(500), 90);
    auto& modifier = mainCamera->GetSceneObject().AddComponent<Corvel::Render::ShadowDistanceModifier>();
    Frames(1);
    // The controller wrote 180 in its update; the modifier's write wins.
    EXPECT_FLOAT_EQ(ShadowDistance(), 420);
    EXPECT_EQ(modifier._originShadowDistance, 180.0f);

    // With the controller off, 180 is no longer written each frame and the modifier's own steps
    // can be seen.
    scene.SetEnabled(false);
    asset->shadowDistance = 50;
    Place(HeightFor(300), 90);
    Frames(1);
    EXPECT_NEAR(ShadowDistance(), 300, 1e-2);
    // A change of 4 is ignored and one of 6 is taken. The change is measured from the last
    // distance written, 300: measured from the frame before, 304 to 306 would be only 2.
    Place(HeightFor(304), 90);
    Frames(1);
    EXPECT_NEAR(ShadowDistance(), 300, 1e-2);
    Place(HeightFor(306), 90);
    Frames(1);
    EXPECT_NEAR(ShadowDistance(), 306, 1e-2);

    modifier.SetEnabled(false);
    // Disabling brings back the value saved before the first write, not the 50 set on the asset in
    // between.
    EXPECT_FLOAT_EQ(ShadowDistance(), 180);
    EXPECT_FALSE(modifier._originShadowDistance.has_value());
}

TEST_F(CameraModifierTest, ShadowDistanceNeedsAGroundHitAndAnActiveAsset) {
    Place(50, -40);
    auto& modifier = mainCamera->GetSceneObject().AddComponent<Corvel::Render::ShadowDistanceModifier>();
    Frames(1);
    // Without a ground hit nothing is written, and no original value is saved that a later disable
    // could restore.
    EXPECT_FLOAT_EQ(ShadowDistance(), 50);
    EXPECT_FALSE(modifier._originShadowDistance.has_value());

    Place(HeightFor(200), 90);
    RenderPipeline::SetActiveAsset(nullptr);
    Frames(1);
    EXPECT_FLOAT_EQ(ShadowDistance(), 50);
    EXPECT_FALSE(modifier._originShadowDistance.has_value());
}

TEST_F(CameraModifierTest, TimelineModifierIsInertUntilItsAssetIsActiveThenForcesItsDistance) {
    auto params = std::make_shared<CRSceneParams>();
    params->shadowDistance = 180;
    CRScene& scene = NewScene("scene", params);
    Enable(scene);
    auto& modifier = Engine::SceneObject::Create("timeline").AddComponent<TimelineShadowDistanceModifier>();
    Frames(1);
    EXPECT_FLOAT_EQ(ShadowDistance(), 180);
    EXPECT_EQ(modifier._asset, nullptr);

    // The modifier recognizes its asset by name, so renaming the active one is enough to start it.
    asset->name = "Render_Pipeline_Asset_Timeline";
    Frames(1);
    EXPECT_FLOAT_EQ(ShadowDistance(), 100);
    EXPECT_EQ(modifier._asset, asset);
    EXPECT_FLOAT_EQ(modifier._oriDistance, 180);
    // The controller is still enabled with its 180, so the forced 100 has to win again in the
    // second frame.
    Frames(1);
    EXPECT_FLOAT_EQ(ShadowDistance(), 100);

    // The controller is switched off first, so the 180 read below shows the modifier restoring its
    // saved distance.
    scene.SetEnabled(false);
    modifier.SetEnabled(false);
    EXPECT_FLOAT_EQ(ShadowDistance(), 180);
    EXPECT_EQ(modifier._asset, nullptr);
}

}  // namespace
}  // namespace Corvel::SceneRenderer
