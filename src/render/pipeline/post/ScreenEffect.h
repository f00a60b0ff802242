#pragma once

#include "platform/engine/asset/Material.h"
#include "platform/engine/asset/Texture2D.h"
#include "platform/engine/math/Color.h"
#include "platform/engine/math/Vector2.h"
#include "platform/render/CameraData.h"
#include "platform/render/Volume.h"

#include <memory>

namespace RenderPipelineExtensions {

// A full-screen overlay of up to three scrolling, tinted textures, drawn by
// the final post-processing material.
class ScreenEffect : public Engine::Rendering::VolumeComponent {
public:
    template <class T>
    using Parameter = Engine::Rendering::VolumeParameter<T>;
    using TextureParameter = Parameter<std::shared_ptr<const Engine::Texture2D>>;
    static constexpr Engine::Color kWhite{1, 1, 1, 1};

    TextureParameter baseMap0;
    Parameter<Engine::Color> baseColor0{kWhite};
    Parameter<Engine::Vector2> baseMap0Tiling{Engine::Vector2{1, 1}};
    Parameter<Engine::Vector2> baseMap0UVScrolling;
    TextureParameter baseMap1;
    Parameter<Engine::Color> baseColor1{kWhite};
    Parameter<Engine::Vector2> baseMap1Tiling{Engine::Vector2{1, 1}};
    Parameter<Engine::Vector2> baseMap1UVScrolling;
    TextureParameter baseMap2;
    Parameter<Engine::Color> baseColor2{kWhite};
    Parameter<Engine::Vector2> baseMap2Tiling{Engine::Vector2{1, 1}};
    Parameter<Engine::Vector2> baseMap2UVScrolling;

    // Written straight into the blended component by the screen-effect animator.
    Engine::Color baseColor0ForAnimation = kWhite;
    Engine::Color baseColor1ForAnimation = kWhite;
    Engine::Color baseColor2ForAnimation = kWhite;
    bool isAnimationEnabled = false;

    ScreenEffect();

    // The third map alone shows nothing.
    bool IsActive() const { return baseMap0.value != nullptr || baseMap1.value != nullptr; }

    // Writes the effect into the post-processing material for a w × h screen
    // at `seconds` since start; nothing when inactive.
    static void Apply(Engine::Material& material, const ScreenEffect& effect, int width, int height, double seconds);
    // The pipeline's hook: the camera's blended effect, the screen, real time.
    static void PrepareMaterial(Engine::Material& material, const Engine::Rendering::RenderingData& data);
};

}  // namespace RenderPipelineExtensions
