/*
 * Checks how the bloom mode and the frame size decide the number of levels, which blits each mode
 * plans, and what a rendered frame then issues. The first tests call BloomChain directly: level
 * counts before and after clamping, then plans that Steps and Upsamples flatten into short
 * strings, so that whole chains compare as lists. The fixture at the end renders a 1920 x 1080
 * frame through a camera and a volume, and expects the same eight steps there as in the plan for
 * Opt_Blit_8 with four levels.
 */
#include "platform/render/Bloom.h"
#include "platform/render/RenderFixture.h"
#include "platform/render/Volume.h"
#include "render/RegisterRenderTypes.h"
#include "render/pipeline/post/BloomChain.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace RenderPipelineExtensions {
namespace {

using namespace Engine::Rendering;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Chain = BloomStep::Chain;
using Downscale = BloomDownscaleMode;

// One row of the count table. The expected value is the raw count, so it may be zero or negative.
struct CountCase {
    OptBloomMode mode;
    int width, height;
    Downscale downscale;
    int expected;
};

class BloomMipCount : public ::testing::TestWithParam<CountCase> {};

TEST_P(BloomMipCount, BeforeClamping) {
    const CountCase& c = GetParam();
    EXPECT_EQ(BloomChain::MipCountUnclamped(c.mode, c.width, c.height, c.downscale), c.expected);
}

// With s as the scaled larger side and L as log2(s) rounded down, the rows fit L - 1 for None, (L
// - 1) / 2 for Opt_Blit_8, L - 3 for Opt_Blit_12 and L - 2 for Opt_Blit_13. For L = 9 that gives
// 8, 4, 6 and 7.
INSTANTIATE_TEST_SUITE_P(
    Frames, BloomMipCount,
    ::testing::Values(
        // 1920 x 1080 at half size: s = 960, L = 9.
        CountCase{OptBloomMode::None, 1920, 1080, Downscale::Half, 8},
        CountCase{OptBloomMode::Opt_Blit_8, 1920, 1080, Downscale::Half, 4},
        CountCase{OptBloomMode::Opt_Blit_12, 1920, 1080, Downscale::Half, 6},
        CountCase{OptBloomMode::Opt_Blit_13, 1920, 1080, Downscale::Half, 7},
        // Quarter: s = 480, log2 = 8.9, L = 8.
        CountCase{OptBloomMode::None, 1920, 1080, Downscale::Quarter, 7},
        CountCase{OptBloomMode::Opt_Blit_8, 1920, 1080, Downscale::Quarter, 3},
        // Portrait frames use the larger side; s = 1024 is an exact power.
        CountCase{OptBloomMode::None, 1080, 2048, Downscale::Half, 9},
        CountCase{OptBloomMode::Opt_Blit_12, 1080, 2048, Downscale::Half, 7},
        // (L - 1) / 2 rounds toward zero: L = 0 gives 0, not -1.
        CountCase{OptBloomMode::Opt_Blit_8, 2, 2, Downscale::Half, 0},
        // No pixels left: s counts as 1.
        CountCase{OptBloomMode::None, 1, 1, Downscale::Quarter, -1},
        CountCase{static_cast<OptBloomMode>(9), 1920, 1080, Downscale::Half, 0}));

// The last argument is the upper limit. The raw count 8 is cut to 6 and 4 passes through, while an
// empty frame and the mode value 9 are raised to 1, so a plan has at least one level to work with.
TEST(BloomMipCountClamp, StaysBetweenOneAndTheMaximumIterations) {
    EXPECT_EQ(BloomChain::MipCount(OptBloomMode::None, 1920, 1080, Downscale::Half, 6), 6);
    EXPECT_EQ(BloomChain::MipCount(OptBloomMode::Opt_Blit_8, 1920, 1080, Downscale::Half, 6), 4);
    EXPECT_EQ(BloomChain::MipCount(OptBloomMode::None, 0, 0, Downscale::Quarter, 6), 1);
    EXPECT_EQ(BloomChain::MipCount(static_cast<OptBloomMode>(9), 1920, 1080, Downscale::Half, 6), 1);
}

// Level 2 of the down chain becomes d2 and level 2 of the up chain u2; the source is written
// without a level.
std::string Name(const BloomStep::Texture& t) {
    switch (t.chain) {
        case Chain::Source: return "src";
        case Chain::Down: return "d" + std::to_string(t.level);
        case Chain::Up: return "u" + std::to_string(t.level);
    }
    // Reached only when chain holds none of the three values; the return keeps the function from
    // running off its end.
    return {};
}

// "from>to#pass" with "(low)" for the steps that set a low mip.
std::vector<std::string> Steps(const BloomPlan& plan) {
    std::vector<std::string> steps;
    for (const BloomStep& s : plan.steps) {
        std::string text = Name(s.from) + ">" + Name(s.to) + "#" + std::to_string(s.pass);
        // The opening bracket is also the mark that Upsamples searches for, so no other part of
        // the text may contain one.
        if (s.lowMip) text += "(" + Name(*s.lowMip) + ")";
        steps.push_back(text);
    }
    return steps;
}

// The upsample steps only: those that set a low mip.
std::vector<std::string> Upsamples(const BloomPlan& plan) {
    std::vector<std::string> steps;
    for (const std::string& s : Steps(plan)) {
        if (s.find('(') != std::string::npos) steps.push_back(s);
    }
    return steps;
}

// The count goes straight into Plan, without the clamp of MipCount.
struct PlanCase {
    OptBloomMode mode;
    int count;
    std::vector<std::string> upsamples;
};

class BloomUpsample : public ::testing::TestWithParam<PlanCase> {};

TEST_P(BloomUpsample, WritesTheLevelsWithTheirLowMips) {
    const PlanCase& c = GetParam();
    const BloomPlan plan = BloomChain::Plan(c.mode, c.count);
    EXPECT_THAT(Upsamples(plan), ElementsAreArray(c.upsamples));
    // This holds for Opt_Blit_8 with one level too, where d0 is both the source and the low mip of
    // the single upsample.
    EXPECT_EQ(plan.result, (BloomStep::Texture{Chain::Up, 0}));
}

// Opt_Blit_12 with six levels reads d3 with the smallest level d5 into u3, then d1 with u3 into
// u1, then d0 with u1 into u0, so levels 4 and 2 are skipped on the way up. None visits each level
// from count - 2 down to 0. The optimised modes use pass 4 above level 0 and pass 3 at level 0,
// while None stays on pass 3.
INSTANTIATE_TEST_SUITE_P(
    Modes, BloomUpsample,
    ::testing::Values(
        PlanCase{OptBloomMode::Opt_Blit_12, 6, {"d3>u3#4(d5)", "d1>u1#4(u3)", "d0>u0#3(u1)"}},
        PlanCase{OptBloomMode::Opt_Blit_12, 7, {"d3>u3#4(d6)", "d1>u1#4(u3)", "d0>u0#3(u1)"}},
        PlanCase{OptBloomMode::Opt_Blit_13, 7, {"d3>u3#4(d6)", "d1>u1#4(u3)", "d0>u0#3(u1)"}},
        PlanCase{OptBloomMode::Opt_Blit_8, 4, {"d1>u1#4(d3)", "d0>u0#3(u1)"}},
        // Level count - 2 is never the target; with two levels only level 0 is.
        PlanCase{OptBloomMode::Opt_Blit_8, 2, {"d0>u0#3(d1)"}},
        PlanCase{OptBloomMode::Opt_Blit_8, 1, {"d0>u0#3(d0)"}},
        PlanCase{OptBloomMode::Opt_Blit_12, 3, {"d0>u0#3(d2)"}},
        PlanCase{OptBloomMode::None, 4, {"d2>u2#3(d3)", "d1>u1#3(u2)", "d0>u0#3(u1)"}}),
    [](const auto& info) { return std::to_string(info.index); });

// A blurred level takes two steps and uses the up texture of its own level as scratch: d0>u1#1,
// then u1>d1#2. Pass 5 goes from one down texture straight to the next, as for level 2 in
// Opt_Blit_8 and levels 2, 4 and 5 in Opt_Blit_13.
TEST(BloomDownChain, SinglePassDownsamplesReplaceTheBlurWhereTheModeSays) {
    EXPECT_THAT(Steps(BloomChain::Plan(OptBloomMode::Opt_Blit_8, 4)),
                ElementsAre("src>d0#0", "d0>u1#1", "u1>d1#2", "d1>d2#5", "d2>u3#1", "u3>d3#2", "d1>u1#4(d3)",
                            "d0>u0#3(u1)"));
    std::vector<std::string> thirteen = Steps(BloomChain::Plan(OptBloomMode::Opt_Blit_13, 7));
    // The plan has 13 steps and ends in three upsamples, so ten are left. The 3 must match the
    // length of the upsample list for this mode and count.
    thirteen.resize(thirteen.size() - 3);  // the upsample, checked above
    EXPECT_THAT(thirteen,
                ElementsAre("src>d0#0", "d0>u1#1", "u1>d1#2", "d1>d2#5", "d2>u3#1", "u3>d3#2", "d3>d4#5", "d4>d5#5",
                            "d5>u6#1", "u6>d6#2"));
    EXPECT_THAT(Steps(BloomChain::Plan(OptBloomMode::None, 3)),
                ElementsAre("src>d0#0", "d0>u1#1", "u1>d1#2", "d1>u2#1", "u2>d2#2", "d1>u1#3(d2)", "d0>u0#3(u1)"));
}

// Upsampling in this mode starts at level count - 2, which is -1 here, so nothing writes the up
// chain and the result has to name d0.
TEST(BloomDownChain, OneLevelOfTheEnginesChainShowsThePrefilteredLevel) {
    const BloomPlan plan = BloomChain::Plan(OptBloomMode::None, 1);
    EXPECT_THAT(Steps(plan), ElementsAre("src>d0#0"));
    EXPECT_EQ(plan.result, (BloomStep::Texture{Chain::Down, 0}));
}

class BloomFrameTest : public Testing::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        RegisterRenderTypes();
        // The chain expected below depends on this size: at half size it gives Opt_Blit_8 four
        // levels.
        Engine::Screen::SetResolution(1920, 1080, true);
        Engine::Camera& camera = NewCamera("cam");
        Settings(camera).SetRenderPostProcessing(true);
        auto& volume = Engine::SceneObject::Create("volume").AddComponent<Volume>();
        volume.SetSharedProfile(std::make_shared<VolumeProfile>());
        bloom = &volume.SharedProfile()->Add<Bloom>();
        bloom->intensity.Override(1);
        bloom->optBloomMode.Override(static_cast<int>(OptBloomMode::Opt_Blit_8));
        Activate();
    }
    // Points into the profile held by the volume and does not own it.
    Bloom* bloom = nullptr;
};

TEST_F(BloomFrameTest, TheModeChoosesTheChainAndTheResultFeedsThePostMaterial) {
    Frames();
    const CameraRecord& record = CameraNamed("cam");
    const Engine::Material& bloomMaterial = RenderPipeline::Renderer()->BloomMaterial();
    std::vector<std::string> blits;
    // Blits with other materials are left out. _BloomMipUp1 shows up twice: first as scratch for
    // blurring level 1, then as an upsample target once _BloomMipDown1 holds the blurred level.
    for (const Command* blit : Of(record, CommandType::Blit)) {
        if (blit->material == &bloomMaterial) blits.push_back(blit->target.Name() + "#" + std::to_string(blit->pass));
    }
    EXPECT_THAT(blits, ElementsAre("_BloomMipDown0#0", "_BloomMipUp1#1", "_BloomMipDown1#2", "_BloomMipDown2#5",
                                   "_BloomMipUp3#1", "_BloomMipDown3#2", "_BloomMipUp1#4", "_BloomMipUp0#3"));
    const GlobalTexture result = ShaderGlobals::GetTexture(ShaderProperty::ToId("_Bloom_Texture"));
    EXPECT_EQ(std::get<RenderTargetIdentifier>(result).Name(), "_BloomMipUp0");
    EXPECT_TRUE(RenderPipeline::Renderer()->UberPostMaterial().IsKeywordEnabled("_BLOOM"));
    EXPECT_TRUE(record.unreleasedTemporaries.empty());
    EXPECT_EQ(Engine::RenderTexture::TemporariesInUse(), startingTemporaries);
}

TEST_F(BloomFrameTest, SwitchedOffBloomRunsNoChain) {
    // Set after Activate, so the switch has to take effect on the next frame without the pipeline
    // being activated again.
    bloom->active = false;
    Frames();
    const Engine::Material& bloomMaterial = RenderPipeline::Renderer()->BloomMaterial();
    for (const Command* blit : Of(CameraNamed("cam"), CommandType::Blit)) EXPECT_NE(blit->material, &bloomMaterial);
    EXPECT_FALSE(RenderPipeline::Renderer()->UberPostMaterial().IsKeywordEnabled("_BLOOM"));
}

}  // namespace
}  // namespace RenderPipelineExtensions
