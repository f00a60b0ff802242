#pragma once

#include "engine/components/EngineFrameworkComponent.h"

namespace EngineFramework {

// Creates the event manager.
class EventComponent final : public EngineFrameworkComponent {
public:
    void OnInit() override;
};

}  // namespace EngineFramework
