#pragma once

#include "platform/engine/object/Behaviour.h"

namespace EngineFramework {

// Base of the components that create the framework's managers. The entry
// component calls OnInit once at start-up on each component of its list, in
// list order, before the registry's InitDone.
class EngineFrameworkComponent : public Engine::Behaviour {
public:
    virtual void OnInit() {}
};

}  // namespace EngineFramework
