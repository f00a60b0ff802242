#pragma once

#include "platform/engine/object/Behaviour.h"

namespace EngineFramework {

// Keeps its scene object across scene loads from the moment it wakes.
class PersistSceneObjectComponent : public Engine::Behaviour {
protected:
    void Awake() override { GetSceneObject().KeepAcrossSceneLoads(); }
};

}  // namespace EngineFramework
