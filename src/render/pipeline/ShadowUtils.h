#pragma once

#include "platform/engine/math/Rect.h"

namespace RenderPipelineExtensions {

// The part of each shadow slice that shadow casters are drawn into, as
// fractions of the slice's resolution. The scene controller writes them.
class ShadowUtils {
public:
    static constexpr float c_offsetShadowX = 0;
    static constexpr float c_offsetShadowY = 0;
    static constexpr float c_sizeXScale = 1;
    static constexpr float c_sizeYScale = 1;

    static inline float s_offsetShadowX = c_offsetShadowX;
    static inline float s_offsetShadowY = c_offsetShadowY;
    static inline float s_sizeXScale = c_sizeXScale;
    static inline float s_sizeYScale = c_sizeYScale;

    // The scissor of a slice at (x, y) with resolution r, in pixels of the
    // shadow map; the whole slice with the neutral values.
    static Engine::Rect ShadowSliceScissor(float x, float y, float resolution);
};

}  // namespace RenderPipelineExtensions
