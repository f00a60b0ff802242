/*
 * Checks SimplePlanarReflections, which mirrors the main camera in a plane, renders the mirrored
 * view into a texture, blurs it and publishes the result for shaders. Most tests build a main
 * camera and a component, render frames and read the reflection camera, which is a static of the
 * component, the commands recorded for the main camera and the global shader values. Mirror
 * matrices and clip depths are checked through the Reference helper. The rest covers texture sizes
 * and formats, global settings the step touches, and giving everything back on disable.
 */
#include "render/reflection/ReflectionMath.h"
#include "render/reflection/SimplePlanarReflections.h"
#include "render/shadow/ShadowFixture.h"

#include "platform/engine/Engine.h"
#include "platform/engine/object/SceneObject.h"
#include "platform/engine/services/display/QualitySettings.h"
#include "platform/render/CameraData.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/ShaderGlobals.h"

#include <gmock/gmock.h>

namespace ShadowTesting {
namespace {

using namespace Engine;
using namespace Engine::Rendering;
using CV::Rendering::SimplePlanarReflections;
using Quality = SimplePlanarReflections::ResolutionQuality;
using ::testing::ElementsAre;

class SimplePlanarReflectionsTest : public ShadowFixture {
protected:
    void SetUp() override {
        ShadowFixture::SetUp();
        // Registered before a component is enabled, because it looks the blur shader up by name
        // and logs an error without it.
        Shader::Add(std::make_shared<Shader>("Hidden/KawaseBlur", std::vector<std::string>{}));
        Activate();
        // The renderer's own materials.
        startingMaterials = Material::LiveCount();
    }
    void TearDown() override {
        Shader::Remove("Hidden/KawaseBlur");
        ShadowFixture::TearDown();
    }

    // The position and two of the rotation angles are different from zero, so a wrong sign in the
    // mirroring shows up.
    Camera& NewMain() {
        Camera& main = NewCamera("main", 0, "MainCamera");
        main.GetTransform().SetPosition({1, 5, -3});
        main.GetTransform().SetRotation(Quaternion::Euler(30, 20, 0));
        return main;
    }
    // Setup runs while the object is inactive, so the component is enabled with its final settings
    // rather than its defaults.
    SimplePlanarReflections& NewReflections(const std::function<void(SimplePlanarReflections&)>& setup = {}) {
        SceneObject& object = SceneObject::Create("water");
        object.SetActive(false);
        auto& reflections = object.AddComponent<SimplePlanarReflections>();
        if (setup) setup(reflections);
        object.SetActive(true);
        return reflections;
    }
    static Camera* ReflectionCamera() { return SimplePlanarReflections::m_ReflectionCamera.Get(); }

    // "name:offset" of each blur blit in the main camera's record, with the
    // "_BlurOffset" set before it.
    static std::vector<std::string> BlurPlan() {
        const int offsetId = ShaderProperty::ToId("_BlurOffset");
        std::vector<std::string> plan;
        float offset = -1;
        for (const Command& c : CameraNamed("main").commands) {
            if (c.type == CommandType::SetGlobalFloat && c.nameId == offsetId) offset = c.value;
            if (c.type == CommandType::Blit && c.material && c.material->ShaderName() == "Hidden/KawaseBlur")
                plan.push_back(c.source.Name() + ">" + c.target.Name() + ":" + std::to_string(static_cast<int>(offset)));
        }
        return plan;
    }
};

TEST_F(SimplePlanarReflectionsTest, ReflectionCameraMirrorsTheMainCameraInThePlane) {
    Camera& main = NewMain();
    // No clip offset leaves the mirror exactly at y = 0, which takes the height from 5 to -5 and
    // flips the sign of forward.y.
    NewReflections([](auto& r) { r.settings.clipPlaneOffset = 0; });
    Frames();
    Camera* reflection = ReflectionCamera();
    ASSERT_NE(reflection, nullptr);
    EXPECT_EQ(reflection->Name(), "~ReflectionCamera");
    EngineTest::ExpectNear(reflection->GetTransform().Position(), {1, -5, -3});
    const Vector3 forward = main.GetTransform().Forward();
    EngineTest::ExpectNear(reflection->GetTransform().Forward(), {forward.x, -forward.y, forward.z});
    // It is rendered on request from the main camera's step; enabled, it would also be drawn as a
    // camera of its own.
    EXPECT_FALSE(reflection->Enabled());
    EXPECT_FALSE(reflection->UseOcclusionCulling());

    const Json mirror = Reference({{"kind", "reflection"}, {"plane", {0, 1, 0, 0}}});
    const Matrix4x4 expected = [&] {
        Matrix4x4 m;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) m(r, c) = mirror["matrix"][r][c].get<float>();
        // Applied right to left: a world point is mirrored first and then taken into the main
        // camera's space.
        return main.WorldToCameraMatrix() * m;
    }();
    ExpectMatrixNear(reflection->WorldToCameraMatrix(), Rows(expected));

    // Rendered once into the reflection texture, mirrored faces flipped.
    const auto renders = Of(CameraNamed("main"), CommandType::RenderCamera);
    ASSERT_EQ(renders.size(), 1u);
    EXPECT_EQ(renders[0]->name, "~ReflectionCamera");
    EXPECT_EQ(renders[0]->value, 1.0f);
    // Flipped culling is global state, so it has to be off again or later draws would show back
    // faces.
    EXPECT_FALSE(GL::InvertCulling());
}

TEST_F(SimplePlanarReflectionsTest, MirrorOfATiltedPlaneMatchesTheReference) {
    // The normal has length 1 (0.36 + 0.64), as the mirror formula needs. The distance of -2.5
    // keeps the plane off the origin, so the translation column is tested too.
    const Vector4 plane{0.6f, 0.8f, 0, -2.5f};
    const Json expected = Reference({{"kind", "reflection"}, {"plane", {plane.x, plane.y, plane.z, plane.w}}});
    ExpectMatrixNear(CV::Rendering::ReflectionMath::CalculateReflectionMatrix(plane), expected["matrix"]);
}

TEST_F(SimplePlanarReflectionsTest, PointsOnTheClipPlaneLandOnTheNearDepth) {
    NewMain();
    SceneObject& mirror = SceneObject::Create("mirror");
    mirror.GetTransform().SetPosition({0, 1, 0});
    mirror.GetTransform().SetRotation(Quaternion::Euler(0, 0, 15));
    auto& reflections = NewReflections([&](auto& r) { r.target = &mirror; });
    Frames();
    const Camera& reflection = *ReflectionCamera();
    // Rebuilds the clip plane in the reflection camera's space from the target's position lowered
    // by 0.1, its up direction and the clip offset. The projection is bent so that this plane
    // becomes the near plane, which lies at depth -1 after the divide.
    const Vector4 plane = CV::Rendering::ReflectionMath::CameraSpacePlane(
        reflection.WorldToCameraMatrix(), mirror.GetTransform().Position() - Vector3{0, 0.1f, 0},
        mirror.GetTransform().Up(), 1, reflections.settings.clipPlaneOffset);
    const Json result = Reference({{"kind", "oblique_depths"},
                                   {"projection", Rows(reflection.ProjectionMatrix())},
                                   {"plane", {plane.x, plane.y, plane.z, plane.w}}});
    // With no depths the loop below would check nothing and still pass.
    ASSERT_FALSE(result["depths"].empty());
    for (const auto& depth : result["depths"]) EXPECT_NEAR(depth.get<float>(), -1.0f, 1e-3f);
}

struct ResolutionCase {
    Quality quality;
    float renderScale;
    int width, height;
};

class ReflectionResolutionTest : public SimplePlanarReflectionsTest,
                                 public ::testing::WithParamInterface<ResolutionCase> {};

TEST_P(ReflectionResolutionTest, PixelSizeTimesScaleTimesMultiplierTruncated) {
    Camera& main = NewMain();
    auto& reflections = NewReflections([&](auto& r) { r.settings.resolutionQuality = GetParam().quality; });
    const Vector2Int size = reflections.ReflectionResolution(main, GetParam().renderScale);
    EXPECT_EQ(size.x, GetParam().width);
    EXPECT_EQ(size.y, GetParam().height);
}

// The screen is 1080 x 1920 and fractions are cut off. Medium multiplies by 0.33, not by a third:
// 356.4 gives 356 and 633.6 gives 633. Low at scale 0.5 is 1080 * 0.5 * 0.25 = 135. A quality
// outside the enum falls back to the High size, and 0.0001 would give 0 but is held at 1 pixel.
INSTANTIATE_TEST_SUITE_P(Qualities, ReflectionResolutionTest,
                         ::testing::Values(ResolutionCase{Quality::Ultra, 1, 1080, 1920},
                                           ResolutionCase{Quality::High, 1, 540, 960},
                                           ResolutionCase{Quality::Medium, 1, 356, 633},
                                           ResolutionCase{Quality::Low, 0.5f, 135, 240},
                                           ResolutionCase{static_cast<Quality>(9), 1, 540, 960},
                                           ResolutionCase{Quality::Low, 0.0001f, 1, 1}),
                         [](const auto& info) { return std::to_string(info.index); });

struct BlurCase {
    int iterations;
    std::vector<std::string> plan;
};

class BlurPlanTest : public SimplePlanarReflectionsTest, public ::testing::WithParamInterface<BlurCase> {};

TEST_P(BlurPlanTest, BlitsPingPongWithGrowingOffsets) {
    NewMain();
    NewReflections([&](auto& r) {
        r.settings.blurIterations = GetParam().iterations;
        r.settings.blurSize = 2;
    });
    Frames();
    EXPECT_EQ(BlurPlan(), GetParam().plan);
    const auto published = ShaderGlobals::GetTexture(ShaderProperty::ToId("_PlanarReflectionTexture"));
    ASSERT_TRUE(std::holds_alternative<RenderTargetIdentifier>(published));
    EXPECT_EQ(std::get<RenderTargetIdentifier>(published).Name(), "Blur ReflectionTex");
    EXPECT_TRUE(CameraNamed("main").unreleasedTemporaries.empty());
    EXPECT_EQ(ShaderGlobals::GetFloat(ShaderProperty::ToId("_PlanarReflectionAlpha")), 0.5f);
}

// There is one blit more than iterations. The first goes into _Temp1 at offset 3, then pass i uses
// 3 + i, counting from 0: four iterations give 3, 4, 5 and 6. The temporaries swap roles because a
// blit should not read the texture it writes, and the last pass goes to the texture that is
// published.
INSTANTIATE_TEST_SUITE_P(
    Iterations, BlurPlanTest,
    ::testing::Values(BlurCase{1, {"_PlanarReflectionTexture>_Temp1:3", "_Temp1>Blur ReflectionTex:3"}},
                      BlurCase{4,
                               {"_PlanarReflectionTexture>_Temp1:3", "_Temp1>_Temp2:3", "_Temp2>_Temp1:4",
                                "_Temp1>_Temp2:5", "_Temp2>Blur ReflectionTex:6"}}),
    [](const auto& info) { return std::to_string(info.index); });

TEST_F(SimplePlanarReflectionsTest, DownsampledTemporariesRoundHalvesToEven) {
    Camera& main = NewMain();
    Settings(main).SetPixelRect(Rect{0, 0, 301, 201});
    NewReflections([](auto& r) {
        // Ultra has a multiplier of 1, so the halving starts from 301 x 201: 150.5 becomes 150 and
        // 100.5 becomes 100. Rounding halves up would give 151 and 101.
        r.settings.resolutionQuality = Quality::Ultra;
        r.settings.blurDownsample = 2;
    });
    Frames();
    const auto temporaries = Of(CameraNamed("main"), CommandType::GetTemporaryRT);
    const int temp1 = ShaderProperty::ToId("_Temp1");
    const auto it = std::find_if(temporaries.begin(), temporaries.end(), [&](const Command* c) { return c->nameId == temp1; });
    ASSERT_NE(it, temporaries.end());
    EXPECT_EQ((*it)->descriptor.width, 150);
    EXPECT_EQ((*it)->descriptor.height, 100);
}

TEST_F(SimplePlanarReflectionsTest, QualityChangeRemakesOnlyTheReflectionTexture) {
    NewMain();
    auto& reflections = NewReflections();
    Frames();
    ASSERT_NE(reflections.m_ReflectionTexture, nullptr);
    EXPECT_EQ(reflections.m_ReflectionTexture->Width(), 356);
    EXPECT_EQ(reflections.m_ReflectionTexture->Descriptor().colorFormat, RenderTextureFormat::RGB111110Float);
    EXPECT_EQ(reflections.m_ReflectionTexture->Descriptor().depthBufferBits, 16);
    EXPECT_EQ(reflections.m_BlurReflectionTexture->Descriptor().depthBufferBits, 0);
    reflections.settings.resolutionQuality = Quality::Low;
    Frames();
    EXPECT_EQ(reflections.m_ReflectionTexture->Width(), 270);
    EXPECT_EQ(reflections.m_ReflectionTexture->Height(), 480);
    // Low brings the reflection to 1080 * 0.25 = 270, while the blur texture keeps the size it got
    // in the first frame.
    EXPECT_EQ(reflections.m_BlurReflectionTexture->Width(), 356);
}

TEST_F(SimplePlanarReflectionsTest, StepLeavesFogOnAndLevelOfDetailAsItFoundIt) {
    RenderTexture::SetFormatSupported(RenderTextureFormat::RGB111110Float, false);
    QualitySettings::SetMaximumLODLevel(2);
    QualitySettings::SetLodBias(1.5f);
    // Fog starts off and ends on, so the step sets it rather than restoring it; the two detail
    // settings end at the values given above.
    RenderSettings::SetFog(false);
    NewMain();
    auto& reflections = NewReflections();
    Frames();
    EXPECT_TRUE(RenderSettings::Fog());
    EXPECT_EQ(QualitySettings::MaximumLODLevel(), 2);
    EXPECT_EQ(QualitySettings::LodBias(), 1.5f);
    EXPECT_EQ(reflections.m_ReflectionTexture->Descriptor().colorFormat, RenderTextureFormat::DefaultHDR);
}

TEST_F(SimplePlanarReflectionsTest, OtherCamerasAndReflectionTypesDoNothing) {
    Camera& side = NewCamera("side");
    // Tagged as the main camera but turned into a Preview camera below, so the tag alone is not
    // enough; the side camera is given no tag.
    Camera& preview = NewCamera("preview", 1, "MainCamera");
    Settings(preview).SetType(CameraType::Preview);
    NewReflections();
    Frames();
    EXPECT_EQ(ReflectionCamera(), nullptr);
    EXPECT_TRUE(Of(CameraNamed("side"), CommandType::RenderCamera).empty());
    EXPECT_TRUE(Of(CameraNamed("preview"), CommandType::RenderCamera).empty());
    (void)side;
}

TEST_F(SimplePlanarReflectionsTest, MissingBlurShaderPublishesTheUnblurredTexture) {
    // Removed before the component exists, so its lookup fails and no blur material is made. The
    // raw reflection texture is then published in place of the blurred one.
    Shader::Remove("Hidden/KawaseBlur");
    NewMain();
    auto& reflections = NewReflections();
    Frames();
    EXPECT_EQ(reflections.m_BlurMaterial, nullptr);
    EXPECT_TRUE(BlurPlan().empty());
    const auto published = ShaderGlobals::GetTexture(ShaderProperty::ToId("_PlanarReflectionTexture"));
    ASSERT_TRUE(std::holds_alternative<RenderTargetIdentifier>(published));
    EXPECT_EQ(std::get<RenderTargetIdentifier>(published).texture, reflections.m_ReflectionTexture);
    const auto errors = std::count_if(console.begin(), console.end(), [](const Message& m) {
        return m.condition == "Can't find blur shader Hidden/KawaseBlur" && m.type == LogType::Error;
    });
    EXPECT_EQ(errors, 1);
}

TEST_F(SimplePlanarReflectionsTest, EnablingTwiceGivesBackWhatItTook) {
    NewMain();
    auto& reflections = NewReflections();
    for (int i = 0; i < 2; ++i) {
        Frames();
        ASSERT_NE(ReflectionCamera(), nullptr);
        // The two are the reflection texture and the blur texture, both held from frame to frame.
        EXPECT_EQ(RenderTexture::TemporariesInUse(), startingTemporaries + 2);
        reflections.SetEnabled(false);
        Frames();
        EXPECT_EQ(ReflectionCamera(), nullptr);
        EXPECT_EQ(SceneObject::Find("~ReflectionCamera"), nullptr);
        ExpectStartCounts();
        reflections.SetEnabled(true);
    }
    // Subscribed once however often it was enabled.
    Frames();
    // By now it has been enabled three times; a subscription left behind by an earlier round would
    // add another RenderCamera.
    EXPECT_EQ(Of(CameraNamed("main"), CommandType::RenderCamera).size(), 1u);
}

}  // namespace
}  // namespace ShadowTesting
