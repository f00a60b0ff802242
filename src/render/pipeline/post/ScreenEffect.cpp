/*
 * Copies the blended overlay settings into the final post-processing material and enables its
 * keyword. PrepareMaterial collects the component, the screen size and the time, and Apply does
 * the writing. Colours come either from the volume parameters or from the fields that an animator
 * writes, depending on one flag.
 */
#include "render/pipeline/post/ScreenEffect.h"

#include "platform/engine/Time.h"
#include "platform/engine/services/display/Screen.h"

#include <cmath>

namespace RenderPipelineExtensions {

// Only the volume parameters are registered; the ForAnimation colours and their flag are plain
// fields outside this list.
ScreenEffect::ScreenEffect() {
    Parameters(baseMap0, baseColor0, baseMap0Tiling, baseMap0UVScrolling, baseMap1, baseColor1, baseMap1Tiling,
               baseMap1UVScrolling, baseMap2, baseColor2, baseMap2Tiling, baseMap2UVScrolling);
}

void ScreenEffect::Apply(Engine::Material& material, const ScreenEffect& effect, int width, int height,
                         double seconds) {
    if (!effect.IsActive()) return;
    // Scrolling restarts every two minutes so that offsets stay small.
    const double t = std::fmod(seconds, 120.0);
    // Turns a speed into an offset: at 130 seconds t is 10, so a speed of 0.5 gives 5.
    const auto scroll = [t](const Engine::Vector2& speed) {
        return std::pair{static_cast<float>(speed.x * t), static_cast<float>(speed.y * t)};
    };

    material.SetTexture("_SEBaseMap0", effect.baseMap0.value);
    const Engine::Vector2 tiling0 = effect.baseMap0Tiling.value;
    const Engine::Vector2 scroll0 = effect.baseMap0UVScrolling.value;
    material.SetVector("_SEBaseMap0Tiling", {tiling0.x, tiling0.y, 0, 0});
    // Map 0 gets its speed unmultiplied, unlike maps 1 and 2, whose offsets are computed here.
    material.SetVector("_SEBaseMap0UVScrolling", {scroll0.x, scroll0.y, 0, 0});

    material.SetTexture("_SEBaseMap1", effect.baseMap1.value);
    // A screen without width has no aspect to keep.
    if (width != 0) {
        // Scales the vertical tiling so that equal x and y values span equal pixel lengths. At
        // 1920 × 1080 the factor is 0.5625, and a tiling of (1, 1) becomes (1, 0.5625). The casts
        // come before the division, which would otherwise truncate to 0.
        const float aspect = static_cast<float>(height) / static_cast<float>(width);
        const Engine::Vector2 tiling1 = effect.baseMap1Tiling.value;
        const Engine::Vector2 tiling2 = effect.baseMap2Tiling.value;
        // Two maps share one vector: map 1 in x and y, map 2 in z and w. The scrolling vector
        // below is packed the same way.
        material.SetVector("_SEBaseMap12Tiling", {tiling1.x, tiling1.y * aspect, tiling2.x, tiling2.y * aspect});
    }
    const auto [s1x, s1y] = scroll(effect.baseMap1UVScrolling.value);
    const auto [s2x, s2y] = scroll(effect.baseMap2UVScrolling.value);
    material.SetVector("_SEBaseMap12UVScrolling", {s1x, s1y, s2x, s2y});
    material.SetTexture("_SEBaseMap2", effect.baseMap2.value);

    // One flag switches all three colours together, so a parameter colour is ignored while the
    // animation is on.
    const bool animated = effect.isAnimationEnabled;
    material.SetColor("_SEBaseColor0", animated ? effect.baseColor0ForAnimation : effect.baseColor0.value);
    material.SetColor("_SEBaseColor1", animated ? effect.baseColor1ForAnimation : effect.baseColor1.value);
    material.SetColor("_SEBaseColor2", animated ? effect.baseColor2ForAnimation : effect.baseColor2.value);
    material.EnableKeyword("_OTHER_SCREEN_EFFECT");
}

void ScreenEffect::PrepareMaterial(Engine::Material& material, const Engine::Rendering::RenderingData& data) {
    if (!data.volumeStack) return;
    const ScreenEffect* effect = data.volumeStack->GetComponent<ScreenEffect>();
    if (!effect) return;
    Apply(material, *effect, Engine::Screen::Width(), Engine::Screen::Height(),
          Engine::Time::RealtimeSinceStartupAsDouble());
}

}  // namespace RenderPipelineExtensions
