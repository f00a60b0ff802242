#pragma once

#include "platform/engine/asset/Material.h"
#include "platform/engine/object/Behaviour.h"

namespace Corvel::SceneRenderer {

// The controller of the scene's additional lights, found by the scene
// controller below its environment.
class CRAddLightsCtr : public Engine::Behaviour {
public:
    // x: the lighting scale of actors, written by the scene controller.
    Engine::Vector4 lightingParams{0.3f, 0, 0, 0};

    void SetActorAddLightingScale(float scale) { lightingParams.x = scale; }
};

}  // namespace Corvel::SceneRenderer
