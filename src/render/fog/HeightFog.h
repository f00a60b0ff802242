#pragma once

#include "platform/engine/object/Behaviour.h"

namespace Corvel::SceneRenderer {

// The scene's height fog, found by the scene controller below its
// environment.
class HeightFog : public Engine::Behaviour {};

}  // namespace Corvel::SceneRenderer
