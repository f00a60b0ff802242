/*
 * Plans a frame's bloom as a list of blits, without drawing anything. PlanFor derives a level
 * count from the camera target's size and passes it to Plan, which emits the prefilter, the way
 * down and the way up. Two texture chains are used: Down keeps the filtered levels, while Up is
 * first scratch space for the blurs and then holds the upsampled results.
 */
#include "render/pipeline/post/BloomChain.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace RenderPipelineExtensions {

using Engine::Rendering::BloomPlan;
using Engine::Rendering::BloomStep;
using Chain = BloomStep::Chain;

int BloomChain::MipCountUnclamped(OptBloomMode mode, int width, int height,
                                  Engine::Rendering::BloomDownscaleMode downscale) {
    const int shift = downscale == Engine::Rendering::BloomDownscaleMode::Quarter ? 2 : 1;
    // At least one pixel, so that log2 stays finite.
    const int s = std::max({width >> shift, height >> shift, 1});
    // A 1920 × 1080 target at half size gives s = 960, log2 of about 9.9 and levels = 9. The
    // counts are then 8 for None, 4 for Opt_Blit_8, 6 for Opt_Blit_12 and 7 for Opt_Blit_13. Small
    // targets can give zero or negative counts, which MipCount raises to 1.
    const double log2s = std::log2(static_cast<double>(s));
    const int levels = static_cast<int>(std::floor(log2s));
    switch (mode) {
        case OptBloomMode::None: return static_cast<int>(std::floor(log2s - 1));
        case OptBloomMode::Opt_Blit_8: return (levels - 1) / 2;
        case OptBloomMode::Opt_Blit_12: return levels - 3;
        case OptBloomMode::Opt_Blit_13: return levels - 2;
    }
    // Reached by a value outside the enum, which is possible because PlanFor casts a stored
    // integer.
    return 0;
}

int BloomChain::MipCount(OptBloomMode mode, int width, int height, Engine::Rendering::BloomDownscaleMode downscale,
                         int maxIterations) {
    // The inner max keeps the upper bound at 1 or more; std::clamp is undefined when its bounds
    // are reversed.
    return std::clamp(MipCountUnclamped(mode, width, height, downscale), 1, std::max(1, maxIterations));
}

// Requires mipCount of at least 1, as MipCount guarantees, because the lowest level is addressed
// as mipCount - 1. Opt_Blit_12 with 6 levels gives one prefilter, blur pairs into levels 1, 3 and
// 5, single downsamples into 2 and 4, and upsamples at 3, 1 and 0: 12 steps.
BloomPlan BloomChain::Plan(OptBloomMode mode, int mipCount) {
    const bool optimised = mode == OptBloomMode::Opt_Blit_8 || mode == OptBloomMode::Opt_Blit_12 ||
                           mode == OptBloomMode::Opt_Blit_13;
    BloomPlan plan;
    plan.mipCount = mipCount;
    plan.steps.push_back({{Chain::Source, 0}, {Chain::Down, 0}, kBloomPrefilter, std::nullopt});
    for (int i = 0; i + 1 < mipCount; ++i) {
        const int next = i + 1;
        bool single = false;
        if (mode == OptBloomMode::Opt_Blit_8 || mode == OptBloomMode::Opt_Blit_12) single = i >= 1 && next % 2 == 0;
        if (mode == OptBloomMode::Opt_Blit_13) single = next == 2 || next == 4 || next == 5;
        if (single) {
            plan.steps.push_back({{Chain::Down, i}, {Chain::Down, next}, kBloomDownsample, std::nullopt});
        } else {
            // The horizontal result is parked in Up at the target level, since a pass can't read
            // and write the same texture; the vertical pass then fills Down.
            plan.steps.push_back({{Chain::Down, i}, {Chain::Up, next}, kBloomBlurHorizontal, std::nullopt});
            plan.steps.push_back({{Chain::Up, next}, {Chain::Down, next}, kBloomBlurVertical, std::nullopt});
        }
    }

    std::vector<int> levels;
    if (mode == OptBloomMode::Opt_Blit_8) {
        // Starts one level higher than the engine's chain, so the lowest mip is upsampled across
        // two levels at once.
        for (int level = mipCount - 3; level >= 0; --level) levels.push_back(level);
    } else if (mode == OptBloomMode::Opt_Blit_12 || mode == OptBloomMode::Opt_Blit_13) {
        for (int level = mipCount - 3; level >= 1; --level) {
            if (level % 2 == 1) levels.push_back(level);
        }
    } else {
        for (int level = mipCount - 2; level >= 0; --level) levels.push_back(level);
    }
    // The optimised chains always end in level 0, whatever the count.
    if (optimised && (levels.empty() || levels.back() != 0)) levels.push_back(0);

    BloomStep::Texture lowMip{Chain::Down, mipCount - 1};
    for (int level : levels) {
        const int pass = optimised && level != 0 ? kBloomUpsampleOpt : kBloomUpsample;
        // Combines a Down level with the result from below. With 4 levels in mode None: Down 2
        // with Down 3 into Up 2, Down 1 with Up 2 into Up 1, then Down 0 with Up 1 into Up 0.
        plan.steps.push_back({{Chain::Down, level}, {Chain::Up, level}, pass, lowMip});
        lowMip = {Chain::Up, level};
    }
    // A one-level chain of the engine's own mode upsamples nothing: the
    // prefiltered level is the result.
    plan.result = levels.empty() ? BloomStep::Texture{Chain::Down, 0} : BloomStep::Texture{Chain::Up, 0};
    return plan;
}

BloomPlan BloomChain::PlanFor(const Engine::Rendering::Bloom& bloom, const Engine::RenderTextureDescriptor& cameraTarget) {
    const auto mode = static_cast<OptBloomMode>(bloom.optBloomMode.value);
    const int count =
        MipCount(mode, cameraTarget.width, cameraTarget.height, bloom.downscale.value, bloom.maxIterations.value);
    return Plan(mode, count);
}

}  // namespace RenderPipelineExtensions
