#pragma once

#include "platform/engine/math/Color.h"
#include "platform/render/Volume.h"

namespace Engine::Rendering {

// The pipeline's vignette; a post-processing level switches it on or off.
class Vignette : public VolumeComponent {
public:
    VolumeParameter<Color> color{Color{0, 0, 0, 1}};
    VolumeParameter<float> intensity{0.0f};
    VolumeParameter<float> smoothness{0.2f};

    Vignette() { Parameters(color, intensity, smoothness); }
};

}  // namespace Engine::Rendering
