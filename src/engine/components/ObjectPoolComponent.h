#pragma once

#include "engine/components/EngineFrameworkComponent.h"

namespace EngineFramework {

// Creates the object-pool manager.
class ObjectPoolComponent final : public EngineFrameworkComponent {
public:
    void OnInit() override;
};

}  // namespace EngineFramework
