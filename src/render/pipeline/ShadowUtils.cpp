/*
 * Places the scissor inside a slice: with x 1024, resolution 1024 and an X offset of 0.25, the
 * left edge is 1280.
 */
#include "render/pipeline/ShadowUtils.h"

namespace RenderPipelineExtensions {

Engine::Rect ShadowUtils::ShadowSliceScissor(float x, float y, float resolution) {
    return Engine::Rect{x + s_offsetShadowX * resolution, y + s_offsetShadowY * resolution,
                        s_sizeXScale * resolution, s_sizeYScale * resolution};
}

}  // namespace RenderPipelineExtensions
