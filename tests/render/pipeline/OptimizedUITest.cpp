/*
 * Checks when a camera qualifies for the optimised UI mode of the forward renderer, and what its
 * recorded commands look like when it does. The first tests ask IsOptimizeUI directly for cameras
 * arranged in different ways, and the later ones render frames and inspect targets, clears and
 * blits. The mode also depends on static switches of ForwardRenderer, so these are cleared between
 * cases and after each test.
 */
#include "platform/render/RenderFixture.h"
#include "render/RegisterRenderTypes.h"
#include "render/pipeline/ForwardRenderer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

namespace RenderPipelineExtensions {
namespace {

using namespace Engine::Rendering;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

// Registers the render types before each test and clears the three renderer switches afterwards.
// Without that, a test that turned one on would change which cameras qualify in the next.
class OptimizedUITest : public Testing::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        RegisterRenderTypes();
    }
    void TearDown() override {
        ForwardRenderer::IsNoOptimize = false;
        ForwardRenderer::IsUIBlur = false;
        ForwardRenderer::IsCustomPost = false;
        RenderFixture::TearDown();
    }
    // Builds the data anew on each call, so a check sees the camera's settings as they are at that
    // moment.
    static CameraData Data(Engine::Camera& camera) { return CameraData::For(camera, 1); }
};

// One row of the table: arrange changes a fresh camera, a fresh overlay or the global switches,
// and optimised is the expected answer for the first camera.
struct QualifyCase {
    const char* name;
    std::function<void(Engine::Camera& camera, Engine::Camera& stacked)> arrange;
    bool optimised;
};

TEST_F(OptimizedUITest, WhichCamerasQualify) {
    // A base game camera needs at least one usable camera in its stack, while overlay and
    // reflection cameras qualify without one. The last four rows start from an overlay, which
    // would qualify, so the false result can only come from the switch or display setting each row
    // adds.
    const std::vector<QualifyCase> cases = {
        {"base game camera, empty stack", [](auto&, auto&) {}, false},
        {"base with an enabled, active stacked camera",
         [](auto& c, auto& s) { Settings(c).CameraStack().emplace_back(&s); }, true},
        {"base whose only stacked camera is disabled",
         [](auto& c, auto& s) {
             // The entry stays in the stack in this row and the two after it, so a stack that is
             // merely not empty is not enough.
             Settings(c).CameraStack().emplace_back(&s);
             s.SetEnabled(false);
         },
         false},
        {"base whose stacked camera's object is inactive",
         [](auto& c, auto& s) {
             Settings(c).CameraStack().emplace_back(&s);
             s.GetSceneObject().SetActive(false);
         },
         false},
        {"base whose stacked camera was destroyed",
         [](auto& c, auto& s) {
             Settings(c).CameraStack().emplace_back(&s);
             // Destroying the object leaves its entry behind, so the check must cope with a
             // stacked camera that no longer exists.
             Engine::Destroy(&s.GetSceneObject());
         },
         false},
        {"overlay camera", [](auto& c, auto&) { Settings(c).SetRenderType(CameraRenderType::Overlay); }, true},
        {"reflection camera", [](auto& c, auto&) { Settings(c).SetType(CameraType::Reflection); }, true},
        {"scene-view camera", [](auto& c, auto&) { Settings(c).SetType(CameraType::SceneView); }, false},
        {"overlay while the UI blur is on",
         [](auto& c, auto&) {
             Settings(c).SetRenderType(CameraRenderType::Overlay);
             ForwardRenderer::IsUIBlur = true;
         },
         false},
        {"overlay with no optimisation asked",
         [](auto& c, auto&) {
             Settings(c).SetRenderType(CameraRenderType::Overlay);
             ForwardRenderer::IsNoOptimize = true;
         },
         false},
        {"overlay with the game's own post-processing",
         [](auto& c, auto&) {
             Settings(c).SetRenderType(CameraRenderType::Overlay);
             ForwardRenderer::IsCustomPost = true;
         },
         false},
        {"overlay on a display needing an sRGB blit",
         [](auto& c, auto&) {
             Settings(c).SetRenderType(CameraRenderType::Overlay);
             // This belongs to the graphics device rather than the renderer, so the loop undoes it
             // with GraphicsDevice::Reset.
             GraphicsDevice::SetDisplayNeedsSRGBConversion(true);
         },
         false},
    };
    for (const QualifyCase& c : cases) {
        Engine::Camera& camera = NewCamera("camera");
        Engine::Camera& stacked = NewCamera("stacked");
        // An overlay in every row, but it only counts once arrange has put it on the stack.
        Settings(stacked).SetRenderType(CameraRenderType::Overlay);
        c.arrange(camera, stacked);
        Frames();  // destructions happen at the end of a frame
        EXPECT_EQ(ForwardRenderer::IsOptimizeUI(Data(camera)), c.optimised) << c.name;
        // Switches, device state and scene are reset in each round, so a row cannot affect the
        // rows after it. The camera references must not be used past this point.
        ForwardRenderer::IsNoOptimize = ForwardRenderer::IsUIBlur = ForwardRenderer::IsCustomPost = false;
        GraphicsDevice::Reset();
        Engine::Reset();
    }
}

TEST_F(OptimizedUITest, UIBlurKeepsEveryCameraOffTheModeUntilCleared) {
    Engine::Camera& camera = NewCamera("ui", 0, "UICamera");
    Settings(camera).SetRenderType(CameraRenderType::Overlay);
    ForwardRenderer::IsUIBlur = true;
    // No frame runs between setting the switch and asking, so the switch is read at the time of
    // the call.
    EXPECT_FALSE(ForwardRenderer::IsOptimizeUI(Data(camera)));
    ForwardRenderer::IsUIBlur = false;
    EXPECT_TRUE(ForwardRenderer::IsOptimizeUI(Data(camera)));
}

TEST_F(OptimizedUITest, AnOptimisedBaseCameraDrawsStraightIntoItsTarget) {
    Activate();
    Engine::Camera& base = NewCamera("base", 0, "UICamera");
    Engine::Camera& overlay = NewCamera("overlay", 1);
    Settings(overlay).SetRenderType(CameraRenderType::Overlay);
    // Without this entry the base camera would not qualify and would draw through an intermediate
    // texture.
    Settings(base).CameraStack().emplace_back(&overlay);
    Frames();

    const CameraRecord& record = CameraNamed("base");
    // Every target the camera binds must be the final one, and the colour attachment must not even
    // be allocated.
    for (const Command* target : Of(record, CommandType::SetRenderTarget))
        EXPECT_EQ(target->target.kind, RenderTargetIdentifier::Kind::CameraTarget);
    for (const Command* get : Of(record, CommandType::GetTemporaryRT))
        EXPECT_NE(ShaderProperty::NameOf(get->nameId), "_CameraColorAttachmentA");
    // Not tagged "MainCamera": depth and stencil are cleared too, to black.
    const Command* clear = Of(record, CommandType::ClearRenderTarget).front();
    // The first clear of the record is the one that prepares the target for this camera.
    EXPECT_EQ(clear->clearFlags, ClearColor | ClearDepth | ClearStencil);
    EXPECT_EQ(clear->color, (Engine::Color{0, 0, 0, 1}));
    // The final blit of the mode, set up once and from the final target.
    EXPECT_THAT(Blits(record), ElementsAre("CameraTarget>CameraTarget#0"));
    // The pass must be queued once even though the camera has a stack.
    EXPECT_EQ(std::count(record.passes.begin(), record.passes.end(), "FinalBlit"), 1);
}

TEST_F(OptimizedUITest, MainCameraKeepsItsOwnClearAndOthersKeepIntermediates) {
    Activate();
    Engine::Camera& main = NewCamera("main", 0, "MainCamera");
    // This camera asks for a depth clear only. The expected flags below hold just ClearDepth, in
    // contrast to the three flags forced on the "UICamera" in the previous test.
    main.SetClearFlags(Engine::CameraClearFlags::Depth);
    Engine::Camera& overlay = NewCamera("overlay", 1);
    Settings(overlay).SetRenderType(CameraRenderType::Overlay);
    Settings(main).CameraStack().emplace_back(&overlay);
    // With an empty stack this base camera does not qualify, which makes it the comparison case.
    NewCamera("plain", 2);
    Frames();

    EXPECT_EQ(Of(CameraNamed("main"), CommandType::ClearRenderTarget).front()->clearFlags, ClearDepth);
    // Overlays qualify; they only clear depth by themselves.
    EXPECT_EQ(Of(CameraNamed("overlay"), CommandType::ClearRenderTarget).front()->clearFlags,
              ClearDepth | ClearStencil);
    // The overlay adds no blit of its own.
    EXPECT_THAT(Blits(CameraNamed("overlay")), ::testing::IsEmpty());
    // An ordinary camera: intermediate colour, copied by the final blit.
    EXPECT_THAT(Blits(CameraNamed("plain")), ElementsAre("_CameraColorAttachmentA>CameraTarget#0"));
}

}  // namespace
}  // namespace RenderPipelineExtensions
