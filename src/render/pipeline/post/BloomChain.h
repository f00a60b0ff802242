#pragma once

#include "platform/render/Bloom.h"
#include "platform/render/PipelineHooks.h"
#include "render/pipeline/post/OptBloomMode.h"

namespace RenderPipelineExtensions {

// The bloom material's passes.
enum BloomPass : int {
    kBloomPrefilter = 0,
    kBloomBlurHorizontal = 1,
    kBloomBlurVertical = 2,
    kBloomUpsample = 3,
    kBloomUpsampleOpt = 4,
    kBloomDownsample = 5,
};

class BloomChain {
public:
    // The mip count of a frame before clamping; `downscale` shifts the size
    // right by 1 (half) or 2 (quarter).
    static int MipCountUnclamped(OptBloomMode mode, int width, int height, Engine::Rendering::BloomDownscaleMode downscale);
    // Clamped to 1 .. maxIterations.
    static int MipCount(OptBloomMode mode, int width, int height, Engine::Rendering::BloomDownscaleMode downscale,
                        int maxIterations);
    // The prefilter, the down chain and the upsample of `mipCount` levels.
    static Engine::Rendering::BloomPlan Plan(OptBloomMode mode, int mipCount);
    // The pipeline's planner: the bloom component's mode over the camera target.
    static Engine::Rendering::BloomPlan PlanFor(const Engine::Rendering::Bloom& bloom,
                                                const Engine::RenderTextureDescriptor& cameraTarget);
};

}  // namespace RenderPipelineExtensions
