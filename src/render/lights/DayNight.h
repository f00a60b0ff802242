#pragma once

#include "platform/engine/asset/Material.h"
#include "platform/engine/math/Color.h"
#include "platform/engine/object/Behaviour.h"
#include "platform/engine/object/Light.h"
#include "platform/engine/object/ParticleSystem.h"

#include <memory>
#include <optional>
#include <vector>

namespace Corvel::SceneRenderer {

// The current scene's day-time weight in 0..1, or none without a
// controller with an environment.
std::optional<float> CurrentDayTimeWeight();
Engine::Color BlendDayNight(const Engine::Color& night, const Engine::Color& day, float weight);

// Recolours a light between night and day.
class CRLightDayNightCtr : public Engine::Behaviour {
public:
    Engine::WeakRef<Engine::Light> light;
    Engine::Color dayColor{1, 1, 1, 1};
    Engine::Color nightColor{1, 1, 1, 1};

protected:
    void Awake() override;
    void Update() override;
};

// Recolours a material's base colour between night and day; alpha follows
// an animated value.
class CRMainColorDayNightCtr : public Engine::Behaviour {
public:
    std::shared_ptr<Engine::Material> mat;
    float alphaForAnimation = 1;
    Engine::Color dayColor{1, 1, 1, 1};
    Engine::Color nightColor{1, 1, 1, 1};

protected:
    void Awake() override;
    void Update() override;
};

// Fades a light from maxColor to minColor with the remaining life of a
// particle system's particles.
class ParticleListenerForLighting : public Engine::Behaviour {
public:
    Engine::WeakRef<Engine::ParticleSystem> sourceParticleSystem;
    Engine::WeakRef<Engine::Light> targetLight;
    Engine::Color maxColor{1, 1, 1, 1};
    Engine::Color minColor{0, 0, 0, 1};
    std::vector<Engine::ParticleSystem::Particle> particles;

protected:
    void Start() override;
    void Update() override;
};

}  // namespace Corvel::SceneRenderer
