#pragma once

#include <cstdint>

namespace RenderPipelineExtensions {

// The bloom's mip chain: the engine's, or one that replaces some blur
// blits by single-pass downsamples.
enum class OptBloomMode : std::int32_t { None = 0, Opt_Blit_8 = 1, Opt_Blit_12 = 2, Opt_Blit_13 = 3 };

}  // namespace RenderPipelineExtensions
