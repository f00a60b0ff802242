#pragma once

#include "engine/components/EngineFrameworkComponent.h"

#include <string>

namespace EngineFramework {

// Creates the configuration manager and installs its table helper.
class ConfigComponent final : public EngineFrameworkComponent {
public:
    // Raises FrameworkException "Create ConfigHelper failed." when the helper
    // type makes no IConfigHelper, and ArgumentException for a name that
    // names no type.
    void OnInit() override;

    void SetConfigHelperTypeName(std::string name) { mConfigHelperTypeName = std::move(name); }

    static void Register();

private:
    std::string mConfigHelperTypeName;
};

}  // namespace EngineFramework
