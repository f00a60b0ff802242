/*
 * Checks two fog mask features by rendering frames in the fixture and reading back what was
 * recorded. Each test configures a feature, activates it and runs frames, then looks at the pass's
 * render target, the shader globals or the command list of the camera "cam". The height mask draws
 * from above over a region held in static fields, while the screen mask draws with the camera's
 * own matrices. Those fields and the quality level outlive a test, so the teardown puts them back.
 */
#include "platform/engine/services/display/QualitySettings.h"
#include "platform/render/RenderFixture.h"
#include "render/RegisterRenderTypes.h"
#include "render/pipeline/fog/RenderMiniFogMask.h"
#include "render/pipeline/fog/RenderMiniHeightFogMask.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace RenderPipelineExtensions {
namespace {

using namespace Engine::Rendering;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Multiplies the matrix by a column vector, writing each row's sum through a pointer to the
// matching component. There is no division by w, so callers that want normalised clip coordinates
// divide the result themselves.
Engine::Vector4 Apply(const Engine::Matrix4x4& m, const Engine::Vector4& p) {
    Engine::Vector4 r;
    float* out[] = {&r.x, &r.y, &r.z, &r.w};
    const float in[] = {p.x, p.y, p.z, p.w};
    for (int row = 0; row < 4; ++row) {
        *out[row] = 0;
        for (int c = 0; c < 4; ++c) *out[row] += m(row, c) * in[c];
    }
    return r;
}

// Sets up two renderers on layer 3 and one on layer 4, all sharing one material. A feature masked
// to layer 3 must therefore draw "mask-near" and "mask-far" and leave out "other-layer", with the
// layer as the only difference between them.
class FogMaskTest : public Testing::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        RegisterRenderTypes();
        // The shader answers to both tags, so a pass asking for either finds the same renderers.
        Engine::Shader::Add(std::make_shared<Engine::Shader>(
            "FogMask", std::vector<std::string>{}, std::vector<std::string>{"UniversalForward", "FogMaskExtra"}));
        auto material = std::make_shared<Engine::Material>("mask", "FogMask");
        NewRenderer("mask-near", 3, material);
        NewRenderer("mask-far", 3, material);
        NewRenderer("other-layer", 4, material);
        camera = &NewCamera("cam");
        // The height mask test expects exactly this position in _MainCameraPos, even though the
        // mask is drawn from another viewpoint.
        camera->GetTransform().SetPosition({5, 60, -7});
    }
    void TearDown() override {
        // The region and start height are static members of the pass, so values set by one test
        // would otherwise carry over into the next.
        RenderMiniHeightFogMaskPass::s_minPos = {-78, -78};
        RenderMiniHeightFogMaskPass::s_maxPos = {78, 78};
        RenderMiniHeightFogMaskPass::s_fogStartHeight = 0;
        Engine::QualitySettings::Reset();
        RenderFixture::TearDown();
    }

    // Event 100 lies below the 150 that the feature raises it to, so activation has something to
    // correct. The layer mask 1 << 3 is 8, which selects layer 3 alone.
    std::shared_ptr<RenderMiniHeightFogMask> HeightFeature(std::vector<std::string> passNames = {}) {
        auto feature = std::make_shared<RenderMiniHeightFogMask>();
        feature->settings.Event = 100;
        feature->settings.filterSettings.LayerMask = 1 << 3;
        feature->settings.filterSettings.PassNames = std::move(passNames);
        return feature;
    }
    // The commands of the named pass: from its render target to the next pass's.
    static std::vector<Command> PassCommands(const CameraRecord& record, const std::string& target) {
        // The list stays empty until the wanted target is set, and that emptiness doubles as the
        // "not found yet" state. A target that is never set gives an empty result.
        std::vector<Command> commands;
        for (const Command& c : record.commands) {
            if (c.type == CommandType::SetRenderTarget) {
                // Once collecting has begun, the next target change ends the slice, even if it
                // sets the same target again.
                if (!commands.empty()) break;
                if (c.target.Name() != target) continue;
            }
            if (!commands.empty() || c.type == CommandType::SetRenderTarget) commands.push_back(c);
        }
        return commands;
    }

    // Not owned; it points at the camera made in SetUp.
    Engine::Camera* camera = nullptr;
};

TEST_F(FogMaskTest, HeightMaskIsHalfSizeUpToQualityTwoAndRaisedToThePrePasses) {
    auto feature = HeightFeature();
    Activate({feature});
    // The raised event is written back to the settings as well as given to the pass.
    EXPECT_EQ(feature->settings.Event, 150);
    EXPECT_EQ(feature->renderObjectsPass->renderPassEvent, 150);

    // Going from level 2 to 3 and then to 0 makes the texture grow from 256 to 512 and shrink
    // again, so both directions of a resize are covered.
    for (auto [level, side] : {std::pair{2, 256}, std::pair{3, 512}, std::pair{0, 256}}) {
        Engine::QualitySettings::SetQualityLevel(level);
        Frames();
        const auto& target = feature->renderObjectsPass->m_RenderTarget->rt();
        EXPECT_EQ(target->Width(), side) << level;
        EXPECT_EQ(target->Height(), side) << level;
        EXPECT_EQ(target->Name(), "_MiniFogMaskTexture");
        EXPECT_EQ(target->GetFilterMode(), Engine::FilterMode::Bilinear);
        EXPECT_EQ(target->WrapMode(), Engine::TextureWrapMode::Clamp);
        EXPECT_FALSE(target->Descriptor().sRGB);
        EXPECT_EQ(target->Descriptor().depthBufferBits, 0);
        // The global must refer to the very texture the pass holds now; a stale one from the
        // previous level would fail here.
        const GlobalTexture global = ShaderGlobals::GetTexture(ShaderProperty::ToId("_MiniFogMaskTexture"));
        EXPECT_EQ(std::get<RenderTargetIdentifier>(global).texture, target);
    }
}

TEST_F(FogMaskTest, HeightMaskKeepsItsTextureWhileTheDescriptorStays) {
    auto feature = HeightFeature();
    Activate({feature});
    Frames();
    // Copied rather than bound by reference, so it still names the old texture after the pass has
    // moved on to a new one.
    const auto first = feature->renderObjectsPass->m_RenderTarget->rt();
    Frames();
    EXPECT_EQ(feature->renderObjectsPass->m_RenderTarget->rt(), first);
    // Level 3 asks for 512 a side, which changes the descriptor and forces a new texture; the old
    // one must be released, not just dropped.
    Engine::QualitySettings::SetQualityLevel(3);
    Frames();
    EXPECT_NE(feature->renderObjectsPass->m_RenderTarget->rt(), first);
    EXPECT_FALSE(first->IsCreated());
}

TEST_F(FogMaskTest, HeightMaskDrawsFromAboveOncePerTagAndRestoresTheCamera) {
    // The region runs from x -10 to 30 and z -20 to 40, so the second component of these two
    // vectors is world z. The unequal sides would expose swapped axes.
    RenderMiniHeightFogMaskPass::s_minPos = {-10, -20};
    RenderMiniHeightFogMaskPass::s_maxPos = {30, 40};
    RenderMiniHeightFogMaskPass::s_fogStartHeight = 5;
    auto feature = HeightFeature({"UniversalForward", "FogMaskExtra"});
    Activate({feature});
    Frames();

    const CameraRecord& record = CameraNamed("cam");
    const std::vector<Command> pass = PassCommands(record, "_MiniFogMaskTexture");
    std::vector<CommandType> types;
    for (const Command& c : pass) types.push_back(c.type);
    // The checks below index into this order: 3 is the view from above, 4 the camera position, 5
    // and 6 the draws for the two tags, and 7 the restored matrices.
    EXPECT_THAT(types, ElementsAre(CommandType::SetRenderTarget, CommandType::ClearRenderTarget,
                                   CommandType::BeginSample, CommandType::SetViewProjectionMatrices,
                                   CommandType::SetGlobalVector, CommandType::DrawRenderers,
                                   CommandType::DrawRenderers, CommandType::SetViewProjectionMatrices,
                                   CommandType::EndSample));
    EXPECT_EQ(pass[1].clearFlags, ClearColor);
    EXPECT_EQ(pass[1].color, (Engine::Color{0, 0, 0, 0}));
    EXPECT_EQ(pass[2].name, "RenderMinFogMaskFeature");
    EXPECT_EQ(pass[4].vector, (Engine::Vector4{5, 60, -7, 0}));
    EXPECT_EQ(pass[4].nameId, ShaderProperty::ToId("_MainCameraPos"));
    EXPECT_THAT(pass[5].draw->shaderTags, ElementsAre("UniversalForward"));
    EXPECT_THAT(pass[6].draw->shaderTags, ElementsAre("FogMaskExtra"));
    EXPECT_THAT(pass[5].draw->drawn, ElementsAre("mask-near", "mask-far"));
    EXPECT_EQ(pass[5].draw->sorting, SortingCriteria::CommonOpaque);

    // World (x, y, z) lands at (x, z) in the view, at depth H - y with H = 35.
    const Engine::Matrix4x4& view = pass[3].view;
    // The point (3, 12, -4) must come out at x 3, y -4 and depth 35 - 12 = 23. The view looks
    // along negative z, hence the minus sign on viewPoint.z.
    const Engine::Vector4 viewPoint = Apply(view, {3, 12, -4, 1});
    EXPECT_FLOAT_EQ(viewPoint.x, 3);
    EXPECT_FLOAT_EQ(viewPoint.y, -4);
    EXPECT_FLOAT_EQ(-viewPoint.z, 35 - 12);
    // The fog slab, 20 either side of its start height, spans near to far
    // exactly: with reversed depth its top is at 1 and its bottom at 0, and
    // the region's corners reach the edges of clip space.
    const Engine::Matrix4x4& projection = pass[3].projection;
    // The slab's top is at y 25, a depth of 35 - 25 = 10, and its bottom at y -15, a depth of 50.
    // These are the near and far distances that must map to 1 and 0.
    for (auto [y, depth] : {std::pair{5.0f + 20, 1.0f}, std::pair{5.0f - 20, 0.0f}}) {
        // Two opposite corners are enough to pin down both axes. The absolute value leaves the
        // direction of y open, which the flip check below settles.
        for (Engine::Vector4 corner : {Engine::Vector4{-10, y, -20, 1}, Engine::Vector4{30, y, 40, 1}}) {
            const Engine::Vector4 clip = Apply(projection, Apply(view, corner));
            EXPECT_NEAR(clip.z / clip.w, depth, 1e-5f) << y;
            EXPECT_NEAR(std::abs(clip.x / clip.w), 1.0f, 1e-5f);
            EXPECT_NEAR(std::abs(clip.y / clip.w), 1.0f, 1e-5f);
        }
    }
    // The camera draws into its intermediate texture: the projection is flipped.
    const Engine::Vector4 top = Apply(projection, Apply(view, {0, 5, 40, 1}));
    // The region's largest z, 40, would land at +1 without the flip.
    EXPECT_NEAR(top.y / top.w, -1.0f, 1e-5f);

    // The final argument asks for the flipped form used when drawing into a texture; the aspect is
    // width over height, 1080 / 1920 = 0.5625.
    const Engine::Matrix4x4 cameraProjection =
        GraphicsDevice::GPUProjectionMatrix(PerspectiveMatrix(60, 1080.0f / 1920.0f, 0.3f, 1000), true);
    EXPECT_EQ(pass[7].projection, cameraProjection);
}

TEST_F(FogMaskTest, HeightMaskWithoutWidthOrDepthDrawsNothing) {
    auto feature = HeightFeature();
    Activate({feature});
    // The first pair has no width, since both x are 4, and the second no depth, since both z are
    // 7. Either would make an orthographic projection divide by zero.
    for (auto [min, max] : {std::pair{Engine::Vector2{4, -1}, Engine::Vector2{4, 1}},
                            std::pair{Engine::Vector2{-1, 7}, Engine::Vector2{1, 7}}}) {
        RenderMiniHeightFogMaskPass::s_minPos = min;
        RenderMiniHeightFogMaskPass::s_maxPos = max;
        Frames();
        const std::vector<Command> pass = PassCommands(CameraNamed("cam"), "_MiniFogMaskTexture");
        // The target is still bound and cleared, so the mask holds a defined value even when
        // nothing is drawn. This must be an ASSERT because pass[1] is read next.
        ASSERT_EQ(pass.size(), 2u);
        EXPECT_EQ(pass[1].type, CommandType::ClearRenderTarget);
    }
}

TEST_F(FogMaskTest, ScreenMaskDrawsAllTagsOnceWithTheCameraMatricesAtFullSize) {
    auto feature = std::make_shared<RenderMiniFogMask>();
    feature->settings.filterSettings.LayerMask = 1 << 3;
    feature->settings.filterSettings.RenderQueueType = RenderQueueType::Transparent;
    Activate({feature});
    // An event already past 150 is left as it is.
    EXPECT_EQ(feature->settings.Event, 300);
    Frames();

    const auto& target = feature->renderObjectsPass->m_RenderTarget->rt();
    EXPECT_EQ(target->Width(), 1080);
    EXPECT_EQ(target->Height(), 1920);
    EXPECT_TRUE(target->Descriptor().sRGB);
    const std::vector<Command> pass = PassCommands(CameraNamed("cam"), "_MiniFogMaskTexture");
    std::vector<CommandType> types;
    for (const Command& c : pass) types.push_back(c.type);
    // Unlike the height mask there are no matrix commands, so the draw uses what the camera has
    // already set.
    EXPECT_THAT(types, ElementsAre(CommandType::SetRenderTarget, CommandType::ClearRenderTarget,
                                   CommandType::BeginSample, CommandType::DrawRenderers, CommandType::EndSample));
    // The screen mask clears to opaque black, where the height mask clears alpha to 0 too.
    EXPECT_EQ(pass[1].color, (Engine::Color{0, 0, 0, 1}));
    // No pass names were given, so the feature falls back to this single tag.
    EXPECT_THAT(pass[3].draw->shaderTags, ElementsAre("UniversalForward"));
    EXPECT_EQ(pass[3].draw->sorting, SortingCriteria::CommonTransparent);
    // The mask material sits in the geometry queue: nothing transparent to draw.
    EXPECT_THAT(pass[3].draw->drawn, IsEmpty());
    // Published through the camera's command buffer.
    bool published = false;
    // Searches the whole record, because the global may be set outside the slice that PassCommands
    // returns.
    for (const Command& c : CameraNamed("cam").commands) {
        published = published || (c.type == CommandType::SetGlobalTexture &&
                                  c.nameId == ShaderProperty::ToId("_MiniFogMaskTexture"));
    }
    EXPECT_TRUE(published);
}

TEST_F(FogMaskTest, DisposingTheFeatureGivesTheMaskBack) {
    auto feature = HeightFeature();
    Activate({feature});
    Frames();
    const auto target = feature->renderObjectsPass->m_RenderTarget->rt();
    // The local pointer still keeps the feature alive here, so the release must come from disposal
    // by the pipeline and not from the feature's destructor.
    RenderPipeline::SetActiveAsset(nullptr);
    EXPECT_FALSE(target->IsCreated());
}

}  // namespace
}  // namespace RenderPipelineExtensions
