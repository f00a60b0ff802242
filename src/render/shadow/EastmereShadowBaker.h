#pragma once

#include "platform/engine/object/Behaviour.h"
#include "platform/engine/object/SceneObject.h"

#include <vector>

namespace Corvel::TA {

// The objects the shadow baker bakes into one level.
struct EastmereShadowBakerLevel {
    int Level = 0;
    std::vector<Engine::WeakRef<Engine::SceneObject>> Objects;
};

// Marks a scene for the shadow baker; does nothing at run time.
class EastmereShadowBakerHelper : public Engine::Behaviour {};

}  // namespace Corvel::TA
