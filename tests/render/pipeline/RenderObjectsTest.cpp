/*
 * Checks two features that draw selected objects in a pass of their own: one for scene UI and one
 * for objects near the camera. Some tests call Create directly and read the resulting pass, while
 * the others activate a feature, run frames and study the commands recorded for the camera "cam".
 * They cover events and tags, material and state overrides, clears, replaced camera matrices and
 * the target drawn into. The near-camera tests add an anchor component, which must find the active
 * feature when it is created and without which the feature draws nothing.
 */
#include "render/pipeline/PassRecords.h"

#include "platform/engine/object/SceneObject.h"
#include "render/RegisterRenderTypes.h"
#include "render/pipeline/ForwardRenderer.h"
#include "render/pipeline/objects/RenderObjNearCamera.h"
#include "render/pipeline/objects/RenderSceneUIObjects.h"
#include "render/scene/CRScene.h"
#include "support/Command.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <stdexcept>

namespace RenderPipelineExtensions {
namespace {

using namespace Engine::Rendering;
using namespace RenderPipelineExtensions::Testing;
using Corvel::SceneRenderer::ObjNearCamera;
using Corvel::SceneRenderer::RenderObjNearCamera;
using Corvel::SceneRenderer::RenderSceneUIObjects;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// As a layer mask this is 1 << 5 = 32. The renderer "elsewhere" sits on layer 6, so a draw that
// includes it has ignored the mask.
constexpr int kUILayer = 5;

// Provides a badge on the UI layer, a second renderer one layer up and a plain camera.
class RenderObjectsTest : public Engine::Rendering::Testing::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        RegisterRenderTypes();
        // The near-camera tests count matrix commands over the camera's whole record, so another
        // pass that set matrices would upset those counts.
        asset->supportsMainLightShadows = false;
        // The only tag is UniversalForwardLayer3. It is among the scene UI feature's default tags,
        // but the near-camera feature has to be given it by name.
        Engine::Shader::Add(std::make_shared<Engine::Shader>("SceneUI", std::vector<std::string>{},
                                                             std::vector<std::string>{"UniversalForwardLayer3"}));
        NewRenderer("badge", kUILayer, std::make_shared<Engine::Material>("badge", "SceneUI"));
        NewRenderer("elsewhere", kUILayer + 1, std::make_shared<Engine::Material>("other", "SceneUI"));
        camera = &NewCamera("cam");
    }
    void TearDown() override {
        // The scene camera is global and NearCameraTest sets it, so it is cleared before the
        // fixture is torn down.
        Corvel::SceneRenderer::CRScene::SetSceneCamera(nullptr);
        RenderFixture::TearDown();
    }

    // The mask has to be set, because a feature with default settings selects no layer and draws
    // nothing.
    static std::shared_ptr<RenderSceneUIObjects> UIFeature() {
        auto feature = std::make_shared<RenderSceneUIObjects>();
        feature->settings.filterSettings.LayerMask = 1 << kUILayer;
        return feature;
    }
    // Counts exact matches of text and type over everything logged so far in the test. To show
    // that a step logged nothing new, compare with the count from before it.
    int Warnings(const std::string& text) const {
        return static_cast<int>(std::count(console.begin(), console.end(), Message{text, Engine::LogType::Warning}));
    }

    Engine::Camera* camera = nullptr;
};

TEST_F(RenderObjectsTest, CreationRaisesEarlyEventsAndPicksTheTags) {
    struct Case {
        int event;
        std::vector<std::string> passNames;
        int expectedEvent;
        std::vector<std::string> expectedTags;
    };
    const std::vector<std::string> defaults = {
        "SRPDefaultUnlit",        "UniversalForward",       "UniversalForwardOnly",   "UniversalForwardLayer1",
        "UniversalForwardLayer2", "UniversalForwardLayer3", "UniversalForwardLayer4", "UniversalForwardLayer5",
        "UniversalForwardLayer6", "UniversalForwardLayer7", "UniversalForwardLayer8", "UniversalForwardLayer9",
        "UniversalForwardLayer10"};
    // Event 100 is raised to 150, while 300 and 450 stay. In the last row the given names replace
    // the defaults instead of being added to them, and keep their order.
    const Case cases[] = {
        {100, {}, 150, defaults},
        {300, {}, 300, defaults},
        {450, {"Outline", "UniversalForward"}, 450, {"Outline", "UniversalForward"}},
    };
    for (const Case& c : cases) {
        RenderSceneUIObjects ui;
        ui.settings.Event = c.event;
        ui.settings.filterSettings.PassNames = c.passNames;
        // The settings must be complete before this call, since Create works out the event and the
        // tag list from them.
        ui.Create();
        EXPECT_EQ(ui.settings.Event, c.expectedEvent);
        EXPECT_EQ(ui.renderObjectsPass->renderPassEvent, c.expectedEvent);
        std::vector<std::string> tags;
        for (const ShaderTagId& tag : ui.renderObjectsPass->m_ShaderTagIdList) tags.push_back(tag.name);
        EXPECT_EQ(tags, c.expectedTags) << c.event;

        // The near-camera feature shares the event rule but defaults to one tag.
        RenderObjNearCamera near;
        near.settings.Event = c.event;
        near.settings.filterSettings.PassNames = c.passNames;
        near.Create();
        EXPECT_EQ(near.settings.Event, c.expectedEvent);
        std::vector<std::string> nearTags;
        for (const ShaderTagId& tag : near.renderObjectsPass->m_ShaderTagIdList) nearTags.push_back(tag.name);
        // With no names given, the near-camera feature uses UniversalForward alone where the UI
        // feature uses all thirteen defaults.
        EXPECT_EQ(nearTags, c.passNames.empty() ? std::vector<std::string>{"UniversalForward"} : c.passNames);
    }
}

TEST_F(RenderObjectsTest, OverrideModesAndStateBlocks) {
    auto material = std::make_shared<Engine::Material>("flat", "SceneUI");
    auto shader = Engine::Shader::Find("SceneUI");
    using Mode = OverrideMaterialMode;
    // The expected pointers and indices for each mode. The material and shader are owned by the
    // locals above, so raw pointers are enough for comparing.
    struct Case {
        Mode mode;
        const Engine::Material* material;
        int materialPass;
        const Engine::Shader* shader;
        int shaderPass;
    };
    const Case cases[] = {
        {Mode::Material, material.get(), 2, nullptr, 0},
        {Mode::Shader, nullptr, 0, shader.get(), 3},
        {Mode::None, nullptr, 0, nullptr, 0},
    };
    for (const Case& c : cases) {
        RenderSceneUIObjects ui;
        // Both overrides are filled in every time and only the mode varies, so the part not chosen
        // must come out as null with index 0, not as a leftover setting.
        ui.settings.overrideMode = c.mode;
        ui.settings.overrideMaterial = material;
        ui.settings.overrideMaterialPassIndex = 2;
        ui.settings.overrideShader = shader;
        ui.settings.overrideShaderPassIndex = 3;
        ui.Create();
        const auto& pass = *ui.renderObjectsPass;
        EXPECT_EQ(pass.overrideMaterial.get(), c.material);
        EXPECT_EQ(pass.overrideMaterialPassIndex, c.materialPass);
        EXPECT_EQ(pass.overrideShader.get(), c.shader);
        EXPECT_EQ(pass.overrideShaderPassIndex, c.shaderPass);
        // No depth or stencil override was asked for, so the block must leave all state alone.
        EXPECT_EQ(pass.m_RenderStateBlock.mask, RenderStateNothing);
    }

    RenderSceneUIObjects ui;
    ui.settings.overrideDepthState = true;
    ui.settings.enableWrite = false;
    ui.settings.depthCompareFunction = CompareFunction::Greater;
    // After the switch and the reference value 7 come the comparison and the operations for pass,
    // fail and depth fail, in that order. All three operations differ, so a mix-up would show in
    // the checks below.
    ui.settings.stencilSettings = {true, 7, CompareFunction::Equal, StencilOp::Replace, StencilOp::Zero,
                                   StencilOp::Invert};
    ui.Create();
    const RenderStateBlock& block = ui.renderObjectsPass->m_RenderStateBlock;
    EXPECT_EQ(block.mask, RenderStateDepth | RenderStateStencil);
    EXPECT_EQ(block.depthState, (DepthState{false, CompareFunction::Greater}));
    EXPECT_EQ(block.stencilReference, 7);
    EXPECT_TRUE(block.stencilState.enabled);
    EXPECT_EQ(block.stencilState.compareFunction, CompareFunction::Equal);
    EXPECT_EQ(block.stencilState.passOperation, StencilOp::Replace);
    EXPECT_EQ(block.stencilState.failOperation, StencilOp::Zero);
    EXPECT_EQ(block.stencilState.zFailOperation, StencilOp::Invert);
    // The settings above give no read mask; 255 keeps all eight stencil bits in the comparison.
    EXPECT_EQ(block.stencilState.readMask, 255);

    // The state block reaches the draw.
    auto feature = std::make_shared<RenderSceneUIObjects>();
    // The copied settings still have an empty layer mask, so the UI layer is added for the badge
    // to be drawn.
    feature->settings = ui.settings;
    feature->settings.filterSettings.LayerMask = 1 << kUILayer;
    Activate({feature});
    Frames();
    const std::vector<Command> drawsSample = Sample(CameraNamed("cam"), "RenderObjectsFeature");
    const auto draws = OfType(drawsSample, CommandType::DrawRenderers);
    ASSERT_EQ(draws.size(), 1u);
    // The activated feature builds a pass of its own, so this compares by value with the block
    // from the first one.
    EXPECT_EQ(draws[0]->draw->stateBlock, block);
    EXPECT_THAT(draws[0]->draw->drawn, ElementsAre("badge"));
}

TEST_F(RenderObjectsTest, DefaultSettingsDrawNothing) {
    auto feature = std::make_shared<RenderSceneUIObjects>();
    Activate({feature});
    Frames();
    const std::vector<Command> sample = Sample(CameraNamed("cam"), "RenderObjectsFeature");
    const auto draws = OfType(sample, CommandType::DrawRenderers);
    // The draw is still recorded when its mask is 0. It simply matches no renderer, which is why
    // the count is 1 while the drawn list is empty.
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0]->draw->layerMask, 0);
    EXPECT_THAT(draws[0]->draw->drawn, IsEmpty());
    EXPECT_EQ(draws[0]->draw->overrideMaterial, nullptr);
    EXPECT_EQ(draws[0]->draw->renderQueueRange, RenderQueueRange::opaque());
    EXPECT_THAT(OfType(sample, CommandType::ClearRenderTarget), IsEmpty());
    EXPECT_THAT(OfType(sample, CommandType::SetViewProjectionMatrices), IsEmpty());
}

TEST_F(RenderObjectsTest, ClearsDepthAndStencilOnlyWhenAsked) {
    struct Case {
        bool depth;
        bool stencil;
        int flags;
    };
    for (const Case& c : {Case{false, false, ClearNone}, Case{true, false, ClearDepth}, Case{true, true, 6}}) {
        auto feature = UIFeature();
        feature->settings.clearDepth = c.depth;
        feature->settings.clearStencil = c.stencil;
        Activate({feature});
        Frames();
        const std::vector<Command> clearsSample = Sample(CameraNamed("cam"), "RenderObjectsFeature");
        const auto clears = OfType(clearsSample, CommandType::ClearRenderTarget);
        // With neither flag asked there must be no clear command at all, rather than one that
        // clears nothing. The loop moves on here because there is no first element to look at.
        if (c.flags == ClearNone) {
            EXPECT_THAT(clears, IsEmpty());
            continue;
        }
        ASSERT_EQ(clears.size(), 1u) << c.flags;
        EXPECT_EQ(clears[0]->clearFlags, c.flags);
        EXPECT_EQ(clears[0]->color, (Engine::Color{0, 0, 0, 0}));
        EXPECT_EQ(clears[0]->clearDepth, 1);
        EXPECT_EQ(clears[0]->clearStencil, 0);
    }
}

// Compares the override with matrices worked out separately by a Python script, then checks that
// the camera's own matrices come back.
TEST_F(RenderObjectsTest, CameraOverrideMatchesTheReferenceAndIsRestored) {
    camera->GetTransform().SetPosition({4, 5, -6});
    camera->SetNearClipPlane(0.5f);
    camera->SetFarClipPlane(250);
    // The width and height give the aspect of the replaced projection, 800 / 600 = 4/3. The field
    // of view comes from the override, but near and far stay those of the camera.
    Settings(*camera).SetPixelRect(Engine::Rect{0, 0, 800, 600});
    auto feature = UIFeature();
    // A reference to the settings the pass also uses; it is used again after activation to change
    // them in place.
    auto& cameraSettings = *feature->settings.cameraSettings;
    cameraSettings.overrideCamera = true;
    cameraSettings.cameraFieldOfView = 40;
    cameraSettings.offset = {1, -2, 3, 0.5f};
    Activate({feature});
    Frames();

    const CameraData data = CameraData::For(*camera, 1);
    nlohmann::json view = nlohmann::json::array();
    // Written row by row, so view[r][c] in the JSON matches view(r, c) in the matrix.
    for (int r = 0; r < 4; ++r) {
        nlohmann::json row = nlohmann::json::array();
        for (int c = 0; c < 4; ++c) row.push_back(data.GetViewMatrix()(r, c));
        view.push_back(row);
    }
    // flip is true because the camera draws into a texture, and reversed_z is true because near
    // maps to depth 1.
    const nlohmann::json args = {{"fov", 40},          {"width", 800}, {"height", 600},
                                 {"near", 0.5},        {"far", 250},   {"view", view},
                                 {"offset", {1, -2, 3, 0.5}}, {"flip", true}, {"reversed_z", true}};
    // The JSON is passed inside single quotes, so no value in it may contain one, or the shell
    // would end the argument early.
    const auto result = Framework::Testing::RunCommand("/usr/bin/python3 '" CORVEL_RENDER_TEST_DIR
                                                       "/pipeline/camera_override.py' '" + args.dump() + "'");
    // Stops here if the script failed, since its output would then not be the JSON parsed below.
    ASSERT_EQ(result.status, 0) << result.output;
    const auto expected = nlohmann::json::parse(result.output);

    const std::vector<Command> setsSample = Sample(CameraNamed("cam"), "RenderObjectsFeature");
    const auto sets = OfType(setsSample, CommandType::SetViewProjectionMatrices);
    // The first command sets the override and the second restores the camera.
    ASSERT_EQ(sets.size(), 2u);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_NEAR(sets[0]->projection(r, c), expected["projection"][r][c].get<float>(), 1e-5f) << r << c;
            EXPECT_NEAR(sets[0]->view(r, c), expected["view"][r][c].get<float>(), 1e-5f) << r << c;
        }
    }
    // Restored: the camera's own view and GPU projection (drawn into a texture, so flipped).
    CameraData flipped = data;
    // Set on a copy, so that data still describes the camera as the script was given it.
    flipped.renderIntoTexture = true;
    EXPECT_EQ(sets[1]->view, data.GetViewMatrix());
    EXPECT_EQ(sets[1]->projection, flipped.GetGPUProjectionMatrix());

    // The feature is not activated again, so the single matrix command below shows that the pass
    // reads this value in every frame.
    cameraSettings.restoreCamera = false;  // shared with the pass: read live
    Frames();
    const std::vector<Command> unrestored = Sample(CameraNamed("cam"), "RenderObjectsFeature");
    EXPECT_EQ(OfType(unrestored, CommandType::SetViewProjectionMatrices).size(), 1u);
}

TEST_F(RenderObjectsTest, CameraOverrideIsSkippedInStereoAndWithoutAspect) {
    auto feature = UIFeature();
    feature->settings.cameraSettings->overrideCamera = true;
    Activate({feature});
    const std::string warning =
        "RenderObjects pass is configured to override camera matrices. While rendering in stereo camera matrices "
        "cannot be overridden.";

    // The warning is repeated each frame, so two frames give two. The objects are still drawn, but
    // with the camera's matrices.
    GraphicsDevice::SetStereoEnabled(true);
    Frames(2);
    EXPECT_EQ(Warnings(warning), 2);
    std::vector<Command> sample = Sample(CameraNamed("cam"), "RenderObjectsFeature");
    EXPECT_THAT(OfType(sample, CommandType::SetViewProjectionMatrices), IsEmpty());
    EXPECT_EQ(OfType(sample, CommandType::DrawRenderers).at(0)->draw->drawn, std::vector<std::string>{"badge"});

    GraphicsDevice::SetStereoEnabled(false);
    // A height of 0 leaves the aspect 800 / 0 undefined. The override is then skipped silently:
    // the warning count stays at 2 and the draw is still made.
    Settings(*camera).SetPixelRect(Engine::Rect{0, 0, 800, 0});
    Frames();
    EXPECT_EQ(Warnings(warning), 2);
    sample = Sample(CameraNamed("cam"), "RenderObjectsFeature");
    EXPECT_THAT(OfType(sample, CommandType::SetViewProjectionMatrices), IsEmpty());
    EXPECT_EQ(OfType(sample, CommandType::DrawRenderers).size(), 1u);
}

// Follows one camera through three states and checks which target is bound when the feature's
// sample begins.
TEST_F(RenderObjectsTest, OptimisedUIDrawsIntoTheFinalTarget) {
    auto feature = UIFeature();
    Activate({feature});
    // With an empty stack the camera does not qualify for the optimised mode, so colour and depth
    // go to intermediate attachments.
    Frames();
    const Command* target = TargetBefore(CameraNamed("cam"), "RenderObjectsFeature");
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->target.Name(), "_CameraColorAttachmentA");
    ASSERT_TRUE(target->depthTarget.has_value());
    EXPECT_EQ(target->depthTarget->Name(), "_CameraDepthAttachment");

    Engine::Camera& overlay = NewCamera("overlay", 1);
    Settings(overlay).SetRenderType(CameraRenderType::Overlay);
    // An active overlay on the stack makes the base camera qualify, and both colour and depth move
    // to the camera target.
    Settings(*camera).CameraStack().emplace_back(&overlay);
    Frames();
    // Looked up again after the frame, since the earlier pointer leads into the record of the
    // frame before.
    target = TargetBefore(CameraNamed("cam"), "RenderObjectsFeature");
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->target.kind, RenderTargetIdentifier::Kind::CameraTarget);
    EXPECT_EQ(target->depthTarget->kind, RenderTargetIdentifier::Kind::CameraTarget);

    // The stack is unchanged, so only this switch sends the drawing back to the intermediate
    // texture.
    ForwardRenderer::IsNoOptimize = true;
    Frames();
    // Cleared by hand because the TearDown of RenderObjectsTest does not touch the switch.
    ForwardRenderer::IsNoOptimize = false;
    EXPECT_EQ(TargetBefore(CameraNamed("cam"), "RenderObjectsFeature")->target.Name(), "_CameraColorAttachmentA");
}

// Adds a scene camera whose near plane is far out, at 30, and a feature limited to the UI layer.
// Tests activate the feature themselves, since whether that happens before or after the anchor is
// made matters.
class NearCameraTest : public RenderObjectsTest {
protected:
    void SetUp() override {
        RenderObjectsTest::SetUp();
        Corvel::SceneRenderer::CRScene::SetSceneCamera(camera);
        camera->SetNearClipPlane(30);
        feature = std::make_shared<RenderObjNearCamera>();
        feature->settings.passTag = "NearCamera";
        feature->settings.filterSettings.LayerMask = 1 << kUILayer;
        feature->settings.filterSettings.PassNames = {"UniversalForwardLayer3"};
    }
    // The anchor hangs under the camera, as authored.
    ObjNearCamera& NewAnchor() {
        // The component looks for the feature as soon as it is added, without waiting for a frame.
        // Activate must therefore come first if the anchor is to find it.
        Engine::SceneObject& object = Engine::SceneObject::Create("anchor");
        object.GetTransform().SetParent(&camera->GetTransform(), false);
        return object.AddComponent<ObjNearCamera>();
    }
    // Picks out the draws whose layer mask is exactly 32, the feature's own, because the record
    // also holds what the other passes of the camera drew.
    std::vector<const Command*> Draws() const {
        std::vector<const Command*> draws;
        for (const Command* c : Of(CameraNamed("cam"), CommandType::DrawRenderers)) {
            if (c->draw->layerMask == 1 << kUILayer) draws.push_back(c);
        }
        return draws;
    }

    // Shared with the active pipeline; the anchor holds only a weak reference to it.
    std::shared_ptr<RenderObjNearCamera> feature;
};

TEST_F(NearCameraTest, AnchorOnTheNearPlaneBringsWhatHangsBelowItClose) {
    Activate({feature});
    ObjNearCamera& anchor = NewAnchor();
    EXPECT_EQ(anchor.myFeature.lock(), feature);
    EXPECT_THAT(console, testing::Contains(Message{"Found my custom render feature!", Engine::LogType::Log}));
    Frames();
    // The frame moves the anchor along the camera's axis to the near plane distance, 30.
    EXPECT_EQ(anchor.GetTransform().LocalPosition(), (Engine::Vector3{0, 0, 30}));

    const CameraRecord& record = CameraNamed("cam");
    const auto sets = Of(record, CommandType::SetViewProjectionMatrices);
    ASSERT_EQ(sets.size(), 2u);
    ASSERT_EQ(Draws().size(), 1u);
    EXPECT_THAT(Draws()[0]->draw->drawn, ElementsAre("badge"));
    // An object 2 beyond the anchor along the view axis sits at view depth 2.
    const Engine::Vector3 world = camera->GetTransform().Forward() * 32.0f;
    const Engine::Vector4 view = Apply(sets[0]->view, {world.x, world.y, world.z, 1});
    EXPECT_NEAR(-view.z, 2, 1e-4f);
    // Near plane 0.3: with reversed depth a point there maps to depth 1.
    const Engine::Vector4 nearClip = Apply(sets[0]->projection, {0, 0, -0.3f, 1});
    EXPECT_NEAR(nearClip.z / nearClip.w, 1, 1e-5f);
    // Afterwards the camera's own matrices.
    CameraData data = CameraData::For(*camera, 1);
    // The camera draws into a texture, so the projection to compare with is the flipped one.
    data.renderIntoTexture = true;
    EXPECT_EQ(sets[1]->view, data.GetViewMatrix());
    EXPECT_EQ(sets[1]->projection, data.GetGPUProjectionMatrix());
}

// Covers both ways of having no anchor: none was ever made, or the one in use was destroyed.
TEST_F(NearCameraTest, WithoutALiveAnchorNothingIsDrawn) {
    Activate({feature});
    Frames();
    EXPECT_THAT(Draws(), IsEmpty());
    EXPECT_THAT(Of(CameraNamed("cam"), CommandType::SetViewProjectionMatrices), IsEmpty());

    ObjNearCamera& anchor = NewAnchor();
    Frames();
    EXPECT_EQ(Draws().size(), 1u);
    Engine::Destroy(&anchor.GetSceneObject());
    // The object is only removed at the end of the first frame, so a second one is needed to
    // render without it.
    Frames(2);
    EXPECT_THAT(Draws(), IsEmpty());
    EXPECT_THAT(Of(CameraNamed("cam"), CommandType::SetViewProjectionMatrices), IsEmpty());
}

TEST_F(NearCameraTest, StereoKeepsTheCameraMatrices) {
    Activate({feature});
    NewAnchor();
    GraphicsDevice::SetStereoEnabled(true);
    Frames();
    // One frame, one warning. The draw goes ahead, but neither the override nor a restore is
    // recorded.
    EXPECT_EQ(Warnings("RenderObjects pass is configured to override camera matrices. While rendering in stereo "
                       "camera matrices cannot be overridden."),
              1);
    EXPECT_THAT(Of(CameraNamed("cam"), CommandType::SetViewProjectionMatrices), IsEmpty());
    EXPECT_EQ(Draws().size(), 1u);
}

TEST_F(NearCameraTest, AnchorWithoutTheFeatureDoesNothing) {
    // Made while no pipeline asset is active, so the lookup ends in a warning and the weak
    // reference stays empty.
    ObjNearCamera& early = NewAnchor();
    EXPECT_TRUE(early.myFeature.expired());
    EXPECT_THAT(console, testing::Contains(Message{"The current render pipeline asset is unavailable.",
                                                   Engine::LogType::Warning}));
    Engine::Destroy(&early.GetSceneObject());

    // An asset is now active but carries no feature, which is a different case from having no
    // asset.
    Activate({});
    ObjNearCamera& anchor = NewAnchor();
    // A position the component would overwrite with (0, 0, 30) if it had found the feature; it
    // must survive the frame.
    anchor.GetTransform().SetLocalPosition({1, 2, 3});
    Frames();
    EXPECT_TRUE(anchor.myFeature.expired());
    EXPECT_EQ(anchor.GetTransform().LocalPosition(), (Engine::Vector3{1, 2, 3}));
    // The console holds the whole test's messages, so this rules out a successful lookup by either
    // anchor.
    EXPECT_THAT(console, testing::Not(testing::Contains(Message{"Found my custom render feature!", Engine::LogType::Log})));
}

}  // namespace
}  // namespace RenderPipelineExtensions
