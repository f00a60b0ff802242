#pragma once

#include "engine/components/EngineFrameworkComponent.h"

namespace EngineFramework {

// Creates the state-machine manager.
class FsmComponent final : public EngineFrameworkComponent {
public:
    void OnInit() override;
};

}  // namespace EngineFramework
