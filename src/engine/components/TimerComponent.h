#pragma once

#include "engine/components/EngineFrameworkComponent.h"

namespace EngineFramework {

// Creates the timer manager.
class TimerComponent final : public EngineFrameworkComponent {
public:
    void OnInit() override;
};

}  // namespace EngineFramework
