/*
 * Checks the shadow that a single object casts into a texture of its own, from fitting an
 * orthographic camera to the object's bounds up to the render pass that draws it. A frame fits the
 * camera to the bounds as the sun sees them, builds the matrices and sets texture, matrix and
 * keyword on the renderer's own material copy. The behaviour adds its camera to a static list, and
 * the pass runs while that list holds one. Tests that need other field values create the object
 * without running a frame, set the fields and then run frames themselves.
 */
#include "render/shadow/ShadowMath.h"
#include "render/shadow/UniqueShadowBehaviour.h"
#include "render/shadow/UniqueShadowPass.h"
#include "render/shadow/ShadowFixture.h"

#include "platform/engine/Engine.h"
#include "platform/engine/object/SceneObject.h"
#include "platform/render/CameraData.h"

#include <gmock/gmock.h>

#include <algorithm>

namespace ShadowTesting {
namespace {

using namespace Engine;
using namespace Engine::Rendering;
using ::testing::ElementsAre;

class UniqueShadowTest : public ShadowFixture {
protected:
    // A shadow-casting object whose renderer covers `bounds`, lit by a
    // shadow-casting sun.
    UniqueShadowBehaviour& NewShadowed(const Bounds& bounds, bool start = true) {
        SceneObject& object = SceneObject::Create("hero");
        object.SetActive(false);
        auto& renderer = object.AddComponent<MeshRenderer>();
        material = std::make_shared<Material>("hero", "Lit");
        renderer.SetSharedMaterials({material});
        renderer.SetBounds(bounds);
        auto& shadow = object.AddComponent<UniqueShadowBehaviour>();
        object.SetActive(true);
        // Passing false leaves the first frame to the caller, who can still change fields that the
        // fit depends on.
        if (start) Frames();
        return shadow;
    }
    Light& NewSun(LightShadows shadows = LightShadows::Hard) {
        Light& light = SceneObject::Create("sun").AddComponent<Light>();
        light.SetType(LightType::Directional);
        light.SetShadows(shadows);
        RenderSettings::SetSun(&light);
        return light;
    }
    // at() throws while no instance has been made, so call this after the behaviour has started.
    static Material& Instance(UniqueShadowBehaviour& shadow) { return *shadow.m_MaterialInstances.at(0); }

    std::shared_ptr<Material> material;
};

struct DepthCase {
    bool reversedZ;
    float expected;
};

class ShadowSpaceDepthTest : public UniqueShadowTest, public ::testing::WithParamInterface<DepthCase> {};

TEST_P(ShadowSpaceDepthTest, BiasMovesDepthTowardTheLight) {
    GraphicsDevice::SetReversedZ(GetParam().reversedZ);
    NewSun();
    UniqueShadowBehaviour& shadow = NewShadowed(Bounds{{0, 0, 0}, {1, 1, 1}});
    // Entry (2, 3) is the depth of the world origin, here the box centre. Half way is 0.5, and the
    // bias of 0.005 is added with reversed depth and subtracted without it.
    EXPECT_FLOAT_EQ(shadow.m_ShadowSpaceMatrix(2, 3), GetParam().expected);
    // The box reaches 1 to each side, so its width of 2 fills the 0 to 1 range at 0.5 per unit;
    // the centre falls on 0.5.
    EXPECT_FLOAT_EQ(shadow.m_ShadowSpaceMatrix(0, 0), 0.5f);
    EXPECT_FLOAT_EQ(shadow.m_ShadowSpaceMatrix(1, 3), 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Depth, ShadowSpaceDepthTest,
                         ::testing::Values(DepthCase{true, 0.505f}, DepthCase{false, 0.495f}),
                         [](const auto& info) { return std::to_string(info.index); });

TEST_F(UniqueShadowTest, CameraIsFittedToTheBoxAsTheRotatedLightSeesIt) {
    Light& sun = NewSun();
    sun.GetTransform().SetPosition({1, 2, 3});
    sun.GetTransform().SetRotation(Quaternion::Euler(50, 30, 10));
    const Bounds bounds = Bounds::FromMinMax({-1, 0, 2}, {3, 4, 5});
    UniqueShadowBehaviour& shadow = NewShadowed(bounds, false);
    shadow.boundScale = 1.25f;
    shadow.yOffset = 0.25f;
    Frames();

    const Quaternion q = sun.GetTransform().Rotation();
    const Json expected = Reference({{"kind", "ortho_fit"},
                                     {"min", {-1, 0, 2}},
                                     {"max", {3, 4, 5}},
                                     {"light_rotation", {q.x, q.y, q.z, q.w}},
                                     {"light_position", {1, 2, 3}},
                                     {"bound_scale", 1.25},
                                     {"y_offset", 0.25}});
    const Camera& camera = *shadow.camera();
    ExpectMatrixNear(camera.ProjectionMatrix(), expected["projection"]);
    EngineTest::ExpectNear(camera.GetTransform().Position(),
                           {expected["position"][0], expected["position"][1], expected["position"][2]});
    EXPECT_TRUE(camera.Orthographic());
    EXPECT_FALSE(camera.Enabled());
    EXPECT_EQ(camera.GetSceneObject().HideFlags(), 60);

    // The box centre lands at the texture's middle across, at a quarter
    // up (the camera sits a quarter up the box), at its mid depth.
    const Vector4 centre = [&] {
        // Multiplies as a point with w = 1. The last row is left out because an orthographic
        // projection keeps w at 1, and out.w is neither set nor read.
        const Matrix4x4& m = shadow.m_ShadowMatrix;
        const Vector3 p = bounds.center;
        Vector4 out;
        out.x = m(0, 0) * p.x + m(0, 1) * p.y + m(0, 2) * p.z + m(0, 3);
        out.y = m(1, 0) * p.x + m(1, 1) * p.y + m(1, 2) * p.z + m(1, 3);
        out.z = m(2, 0) * p.x + m(2, 1) * p.y + m(2, 2) * p.z + m(2, 3);
        return out;
    }();
    EXPECT_NEAR(centre.x, 0.5f, 1e-4f);
    // 0.25 / 1.25 is 0.2, so the centre is expected at 0.7; a larger boundScale makes the same
    // offset count for less.
    EXPECT_NEAR(centre.y, 0.5f + 0.25f / 1.25f, 1e-4f);
    // Reversed depth: clip z negated, then mapped to 0..1 and biased.
    const auto& p = expected["projection"];
    const float farPlane = camera.FarClipPlane();
    // The box starts 0.1 in front of the camera and ends at the far plane, so its middle lies at
    // (0.1 + far) / 2, which is far / 2 + 0.05. With a far plane of 250.1 that is 125.1. View
    // space looks along negative z, hence the sign.
    const float viewZ = -(farPlane / 2 + 0.05f);
    const float clipZ = p[2][2].get<float>() * viewZ + p[2][3].get<float>();
    // Clip z runs from -1 at the near plane to 1 at the far one, so negating and halving it gives
    // 1 for near and 0 for far, before the bias is added.
    EXPECT_NEAR(centre.z, 0.5f * -clipZ + 0.5f + shadow.depthBias, 1e-4f);
}

struct DistanceCase {
    float cullingDistance;
    bool keyword;
};

class CullingDistanceTest : public UniqueShadowTest, public ::testing::WithParamInterface<DistanceCase> {};

TEST_P(CullingDistanceTest, FarObjectLosesItsShadowKeyword) {
    NewSun();
    // 250 deep along the light: the shadow camera sits 125.1 from the centre.
    UniqueShadowBehaviour& shadow = NewShadowed(Bounds{{0, 0, 0}, {1, 1, 125}}, false);
    // The centre is 125.1 away, so a distance of 100 turns the keyword off and 200 leaves it on.
    shadow.cullingDistance = GetParam().cullingDistance;
    Frames(2);
    Material& instance = Instance(shadow);
    EXPECT_EQ(instance.IsKeywordEnabled("_UNIQUE_SHADOW"), GetParam().keyword);
    if (GetParam().keyword) {
        EXPECT_EQ(instance.GetRenderTexture("_UniqueShadowTexture"), shadow.m_UniqueShadowTexture);
        EXPECT_EQ(instance.GetMatrix("_UniqueShadowMatrix"), shadow.m_ShadowMatrix);
    }
    // The renderer's own copy receives it, not the shared material.
    EXPECT_FALSE(material->IsKeywordEnabled("_UNIQUE_SHADOW"));
}

INSTANTIATE_TEST_SUITE_P(Distances, CullingDistanceTest,
                         ::testing::Values(DistanceCase{100, false}, DistanceCase{200, true}),
                         [](const auto& info) { return std::to_string(info.index); });

TEST_F(UniqueShadowTest, LightWithoutShadowsRefitsNothingAndKeepsTheKeyword) {
    NewSun(LightShadows::None);
    UniqueShadowBehaviour& shadow = NewShadowed(Bounds{{0, 0, 0}, {1, 1, 1}});
    // The keyword is set by hand, so its survival shows that frames without a shadow-casting light
    // leave it alone.
    Instance(shadow).EnableKeyword("_UNIQUE_SHADOW");
    Frames(2);
    EXPECT_EQ(shadow.light(), nullptr);
    EXPECT_FALSE(shadow.camera()->HasCustomProjection());
    EXPECT_TRUE(Instance(shadow).IsKeywordEnabled("_UNIQUE_SHADOW"));
}

TEST_F(UniqueShadowTest, CamerasAreListedOnceAndDeadOnesDrop) {
    Camera& a = NewCamera("a");
    Camera& b = NewCamera("b");
    UniqueShadowBehaviour::AddShadowCamera(&a);
    UniqueShadowBehaviour::AddShadowCamera(&a);
    UniqueShadowBehaviour::AddShadowCamera(&b);
    EXPECT_EQ(UniqueShadowBehaviour::Cameras().size(), 2u);
    Engine::Destroy(&b.GetSceneObject());
    // No call removes b; it leaves the list because its object was destroyed.
    Frames();
    EXPECT_EQ(UniqueShadowBehaviour::Cameras().size(), 1u);
    UniqueShadowBehaviour::RemoveShadowCamera(&a);
    EXPECT_TRUE(UniqueShadowBehaviour::Cameras().empty());
}

TEST_F(UniqueShadowTest, PassDrawsEachShadowCameraIntoItsTextureOnlyWhileAnyIsListed) {
    Activate({std::make_shared<UniqueShadowFeature>()});
    NewCamera("main");
    Frames();
    EXPECT_THAT(CameraNamed("main").passes, ::testing::Not(::testing::Contains("Unique Shadow Pass")));

    NewSun();
    UniqueShadowBehaviour& shadow = NewShadowed(Bounds{{0, 0, 0}, {1, 1, 1}}, false);
    // The mask 1 << 3 is 8, the bit of layer 3 where the renderer is put next; the depth draw must
    // carry the same mask.
    shadow.inclusionMask = 1 << 3;
    shadow.GetComponent<MeshRenderer>()->SetLayer(3);
    NewRenderer("other layer", 0, std::make_shared<Material>("m", "Lit"));
    Frames(2);
    const CameraRecord& record = CameraNamed("main");
    EXPECT_THAT(record.passes, ::testing::Contains("Unique Shadow Pass"));
    std::vector<std::string> setups;
    // The order matters: the shadow camera's properties are set first, and the main camera's must
    // follow them so that later draws use its view.
    for (const Command* c : Of(record, CommandType::SetupCameraProperties)) setups.push_back(c->name);
    EXPECT_THAT(setups, ElementsAre("__Unique Camera__", "main"));
    // The shadow camera's target is set once, and cleared of depth alone.
    const auto& commands = record.commands;
    const auto target = std::find_if(commands.begin(), commands.end(), [&](const Command& c) {
        return c.type == CommandType::SetRenderTarget && c.target.texture == shadow.m_UniqueShadowTexture;
    });
    ASSERT_NE(target, commands.end());
    EXPECT_EQ(std::count_if(commands.begin(), commands.end(),
                            [&](const Command& c) { return c.target.texture == shadow.m_UniqueShadowTexture; }),
              2);
    ASSERT_EQ(std::next(target)->type, CommandType::ClearRenderTarget);
    EXPECT_EQ(std::next(target)->clearFlags, ClearDepth);
    const auto draws = Of(record, CommandType::DrawRenderers);
    const auto depth = std::find_if(draws.begin(), draws.end(), [](const Command* c) {
        return c->draw->shaderTags == std::vector<std::string>{"DepthOnly"};
    });
    ASSERT_NE(depth, draws.end());
    EXPECT_EQ((*depth)->draw->layerMask, 1 << 3);
    EXPECT_EQ((*depth)->draw->sorting, SortingCriteria::CommonOpaque);
    EXPECT_TRUE((*depth)->draw->enableDynamicBatching);
    EXPECT_EQ(Of(record, CommandType::BeginSample).size(), Of(record, CommandType::EndSample).size());
    EXPECT_EQ(Camera::Current(), nullptr);
}

TEST_F(UniqueShadowTest, EnablingTwiceGivesBackWhatItTook) {
    NewSun();
    UniqueShadowBehaviour& shadow = NewShadowed(Bounds{{0, 0, 0}, {1, 1, 1}});
    // Taken after start-up, so the counts include the shared material and the renderer's copy;
    // each enabling must come back to exactly these.
    const int materials = Material::LiveCount();
    const int temporaries = RenderTexture::TemporariesInUse();
    EXPECT_EQ(temporaries, startingTemporaries + 1);
    EXPECT_EQ(UniqueShadowBehaviour::Cameras().size(), 1u);
    for (int i = 0; i < 2; ++i) {
        shadow.SetEnabled(false);
        EXPECT_TRUE(UniqueShadowBehaviour::Cameras().empty());
        EXPECT_EQ(RenderTexture::TemporariesInUse(), startingTemporaries);
        // The camera outlives disabling and just loses its target; it goes when the object is
        // destroyed.
        EXPECT_EQ(shadow.camera()->TargetTexture(), nullptr);
        shadow.SetEnabled(true);
        Frames();
        EXPECT_EQ(Material::LiveCount(), materials);
        EXPECT_EQ(RenderTexture::TemporariesInUse(), temporaries);
    }
    Engine::Destroy(&shadow.GetSceneObject());
    Frames();
    EXPECT_EQ(SceneObject::Find("__Unique Camera__"), nullptr);
    // The fixture's own reference would keep the shared material alive and leave the count one too
    // high.
    material.reset();
    ExpectStartCounts();
}

TEST_F(UniqueShadowTest, ShadowSizeIsClampedAndTheFormatFallsBackToDepth) {
    RenderTexture::SetFormatSupported(RenderTextureFormat::Shadowmap, false);
    NewSun();
    UniqueShadowBehaviour& shadow = NewShadowed(Bounds{{0, 0, 0}, {1, 1, 1}}, false);
    shadow.shadowSize = 100000;
    Frames();
    EXPECT_EQ(shadow.m_UniqueShadowTexture->Width(), RenderTexture::MaxTextureSize());
    EXPECT_EQ(shadow.m_UniqueShadowTexture->Descriptor().colorFormat, RenderTextureFormat::Depth);
    // 4 is raised to 16, the lower limit. OnValidate applies it without a frame, and the camera
    // must then target the new texture.
    shadow.shadowSize = 4;
    shadow.OnValidate();
    EXPECT_EQ(shadow.m_UniqueShadowTexture->Width(), 16);
    EXPECT_EQ(shadow.camera()->TargetTexture(), shadow.m_UniqueShadowTexture);
}

}  // namespace
}  // namespace ShadowTesting
