/*
 * Each update mixes two colours and writes the result to a light or a material. Two of the
 * components take their weight from the current scene's environment; the particle one derives its
 * own from remaining lifetimes. All three go through BlendDayNight, and look up or size what they
 * need before their first update.
 */
#include "render/lights/DayNight.h"

#include "platform/engine/object/Renderer.h"
#include "platform/engine/object/SceneObject.h"
#include "render/scene/CRScene.h"

#include <algorithm>

namespace Corvel::SceneRenderer {

std::optional<float> CurrentDayTimeWeight() {
    const CRScene* scene = CRScene::Current();
    const CREnvironment* env = scene ? scene->Environment() : nullptr;
    if (!env) return std::nullopt;
    return std::clamp(env->GetDayTimeWeight(), 0.0f, 1.0f);
}

Engine::Color BlendDayNight(const Engine::Color& n, const Engine::Color& d, float w) {
    // Linear per channel: red 0.2 to 1.0 at w 0.25 gives 0.4. There is no clamp here, so callers
    // pass a weight already in 0..1.
    return {n.r + (d.r - n.r) * w, n.g + (d.g - n.g) * w, n.b + (d.b - n.b) * w, n.a + (d.a - n.a) * w};
}

void CRLightDayNightCtr::Awake() {
    if (!light) light = GetComponent<Engine::Light>();
}

void CRLightDayNightCtr::Update() {
    Engine::Light* target = light.Get();
    if (!target) return;
    target->SetColor(dayColor);
    if (const auto w = CurrentDayTimeWeight()) target->SetColor(BlendDayNight(nightColor, dayColor, *w));
}

void CRMainColorDayNightCtr::Awake() {
    if (mat) return;
    if (const auto* renderer = GetComponent<Engine::MeshRenderer>(); renderer && !renderer->SharedMaterials().empty())
        mat = renderer->SharedMaterials().front();
}

void CRMainColorDayNightCtr::Update() {
    if (!mat) return;
    Engine::Color color = dayColor;
    if (const auto w = CurrentDayTimeWeight()) color = BlendDayNight(nightColor, dayColor, *w);
    // Replaces the blended alpha, so the alpha of either colour has no effect.
    color.a = alphaForAnimation;
    mat->SetColor("_BaseColor", color);
}

void ParticleListenerForLighting::Start() {
    const Engine::ParticleSystem* source = sourceParticleSystem.Get();
    if (!source || !targetLight) return;
    // A negative maximum becomes 0 first; cast directly, it would turn into a huge size.
    particles.resize(static_cast<std::size_t>(std::max(source->MaxParticles(), 0)));
}

void ParticleListenerForLighting::Update() {
    const Engine::ParticleSystem* source = sourceParticleSystem.Get();
    Engine::Light* light = targetLight.Get();
    if (!source || !light || source->MaxParticles() <= 0) return;
    const int count = source->GetParticles(particles);
    float remaining = 0;
    float start = 0;
    for (int i = 0; i < count; ++i) {
        remaining += particles[static_cast<std::size_t>(i)].remainingLifetime;
        start += particles[static_cast<std::size_t>(i)].startLifetime;
    }
    // Two particles with 1 and 3 of 4 seconds left give 4 / 8 = 0.5. With no particles both sums
    // are 0, and the guard picks minColor instead of dividing by zero.
    const float f = start < 0.001f ? 0.0f : std::clamp(remaining / start, 0.0f, 1.0f);
    light->SetColor(BlendDayNight(minColor, maxColor, f));
}

}  // namespace Corvel::SceneRenderer
