#pragma once

#include "engine/components/EngineFrameworkComponent.h"

#include <string>

namespace EngineFramework {

// Creates the localisation manager and installs the configured reader.
class LocalizationComponent final : public EngineFrameworkComponent {
public:
    void OnInit() override;

    std::string mLocalizationHelperTypeName = "EngineFramework.DefaultLocalizationHelper";
};

}  // namespace EngineFramework
