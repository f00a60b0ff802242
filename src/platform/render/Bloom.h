#pragma once

#include "platform/render/Volume.h"

#include <cstdint>

namespace Engine::Rendering {

enum class BloomDownscaleMode : std::int32_t { Half = 0, Quarter = 1 };

// The pipeline's bloom. It runs while its intensity is above 0.
class Bloom : public VolumeComponent {
public:
    VolumeParameter<float> threshold{0.9f};
    VolumeParameter<float> intensity{0.0f};
    VolumeParameter<float> scatter{0.7f};
    VolumeParameter<std::int32_t> maxIterations{6};
    VolumeParameter<BloomDownscaleMode> downscale{BloomDownscaleMode::Half};
    // Which mip chain runs; the values are the render library's bloom modes.
    VolumeParameter<std::int32_t> optBloomMode{0};

    Bloom() { Parameters(threshold, intensity, scatter, maxIterations, downscale, optBloomMode); }

    bool IsActive() const { return intensity.value > 0; }
};

}  // namespace Engine::Rendering
