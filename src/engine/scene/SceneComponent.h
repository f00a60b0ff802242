#pragma once

#include "engine/components/EngineFrameworkComponent.h"

#include <string>

namespace EngineFramework {

// Creates the scene manager and installs its helper.
class SceneComponent final : public EngineFrameworkComponent {
public:
    // Raises FrameworkException "Create ScenetHelper failed." when the helper
    // type makes no ISceneHelper, and ArgumentException for a name that names
    // no type.
    void OnInit() override;

    static void Register();

private:
    std::string mSceneHelperTypeName = "EngineFramework.DefaultSceneHelper";
};

}  // namespace EngineFramework
