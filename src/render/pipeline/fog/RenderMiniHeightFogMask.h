#pragma once

#include "platform/engine/math/Vector2.h"
#include "render/pipeline/fog/FogMaskPassBase.h"
#include "render/pipeline/fog/RenderMiniHeightFogMaskPass.h"

namespace RenderPipelineExtensions {

struct RenderMiniHeightFogMaskSettings : FogMaskSettings {
    // Authored with the feature; the pass takes its region from its statics.
    Engine::Vector2 minPos{-1, -1};
    Engine::Vector2 maxPos{1, 1};
};

// Adds the top-down height-fog mask pass for every camera.
class RenderMiniHeightFogMask : public FogMaskFeature<RenderMiniHeightFogMaskPass, RenderMiniHeightFogMaskSettings> {};

}  // namespace RenderPipelineExtensions
