/*
 * Checks which part of the main light's shadow map is drawn when the region is set through
 * ShadowUtils. Each case writes the four statics, renders a frame with one caster and reads the
 * recorded commands of the camera. The viewport keeps the size of the whole map and only the
 * scissor follows the region.
 */
#include "platform/render/RenderFixture.h"
#include "render/RegisterRenderTypes.h"
#include "render/pipeline/ShadowUtils.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace RenderPipelineExtensions {
namespace {

using namespace Engine::Rendering;
using ::testing::ElementsAre;

struct RegionCase {
    float offsetX, offsetY, sizeX, sizeY;
    Engine::Rect scissor;
};

class ShadowRegionTest : public Testing::RenderFixture, public ::testing::WithParamInterface<RegionCase> {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        RegisterRenderTypes();
        asset->mainLightShadowmapResolution = 1024;
        NewRenderer("caster", 0, std::make_shared<Engine::Material>("m", "s"));
    }
    // The region lives in statics that outlast the test, so the defaults are put back for whatever
    // runs next in the process.
    void TearDown() override {
        ShadowUtils::s_offsetShadowX = ShadowUtils::c_offsetShadowX;
        ShadowUtils::s_offsetShadowY = ShadowUtils::c_offsetShadowY;
        ShadowUtils::s_sizeXScale = ShadowUtils::c_sizeXScale;
        ShadowUtils::s_sizeYScale = ShadowUtils::c_sizeYScale;
        RenderFixture::TearDown();
    }
};

TEST_P(ShadowRegionTest, SliceIsDrawnInsideTheScissorWithBiasAround) {
    const RegionCase& c = GetParam();
    ShadowUtils::s_offsetShadowX = c.offsetX;
    ShadowUtils::s_offsetShadowY = c.offsetY;
    ShadowUtils::s_sizeXScale = c.sizeX;
    ShadowUtils::s_sizeYScale = c.sizeY;
    Activate();
    NewCamera("cam");
    Frames();

    const CameraRecord& record = CameraNamed("cam");
    // From the bias that opens the slice to the one that closes it.
    std::vector<CommandType> slice;
    // Commands before the first bias are skipped, and the second bias ends the slice. The size
    // check keeps the opening bias from ending it at once.
    for (const Command& command : record.commands) {
        if (slice.empty() && command.type != CommandType::SetGlobalDepthBias) continue;
        slice.push_back(command.type);
        if (slice.size() > 1 && command.type == CommandType::SetGlobalDepthBias) break;
    }
    EXPECT_THAT(slice, ElementsAre(CommandType::SetGlobalDepthBias, CommandType::SetViewport,
                                   CommandType::EnableScissorRect, CommandType::SetViewProjectionMatrices,
                                   CommandType::DrawShadows, CommandType::DisableScissorRect,
                                   CommandType::SetGlobalDepthBias));
    const auto biases = Of(record, CommandType::SetGlobalDepthBias);
    EXPECT_EQ(biases.front()->value, 1.0f);
    EXPECT_EQ(biases.front()->slope, 2.5f);
    EXPECT_EQ(biases.back()->value, 0.0f);
    // Same for every region: a viewport cut to the region would squeeze the slice into it instead
    // of clipping.
    EXPECT_EQ(Of(record, CommandType::SetViewport).front()->rect, (Engine::Rect{0, 0, 1024, 1024}));
    const Engine::Rect scissor = Of(record, CommandType::EnableScissorRect).front()->rect;
    EXPECT_FLOAT_EQ(scissor.x, c.scissor.x);
    EXPECT_FLOAT_EQ(scissor.y, c.scissor.y);
    EXPECT_FLOAT_EQ(scissor.width, c.scissor.width);
    EXPECT_FLOAT_EQ(scissor.height, c.scissor.height);
    EXPECT_THAT(Of(record, CommandType::DrawShadows).front()->draw->drawn, ElementsAre("caster"));
}

INSTANTIATE_TEST_SUITE_P(Regions, ShadowRegionTest,
                         ::testing::Values(RegionCase{0.1f, 0.1f, 0.8f, 0.8f, {102.4f, 102.4f, 819.2f, 819.2f}},
                                           RegionCase{0, 0, 1, 1, {0, 0, 1024, 1024}},
                                           RegionCase{0.25f, 0, 0.5f, 1, {256, 0, 512, 1024}}),
                         [](const auto& info) { return std::to_string(info.index); });

}  // namespace
}  // namespace RenderPipelineExtensions
