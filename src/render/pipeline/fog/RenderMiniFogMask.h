#pragma once

#include "render/pipeline/fog/FogMaskPassBase.h"
#include "render/pipeline/fog/RenderMiniFogMaskPass.h"

namespace RenderPipelineExtensions {

// Adds the screen-resolution fog mask pass for every camera.
class RenderMiniFogMask : public FogMaskFeature<RenderMiniFogMaskPass, FogMaskSettings> {};

}  // namespace RenderPipelineExtensions
