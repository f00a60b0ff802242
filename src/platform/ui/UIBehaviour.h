#pragma once

#include "platform/engine/object/Behaviour.h"

namespace Engine::UI {

// Base of the UI layer's components: told when a canvas group on its object
// or above changes.
class UIBehaviour : public Behaviour {
public:
    virtual void OnCanvasGroupChanged() {}
};

}  // namespace Engine::UI
