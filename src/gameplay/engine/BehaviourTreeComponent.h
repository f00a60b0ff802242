#pragma once

#include "engine/components/EngineFrameworkComponent.h"

#include <string>

namespace EngineFramework {

// Creates the behaviour-tree manager and installs its helper, made from
// the authored type name.
class BehaviourTreeComponent final : public EngineFrameworkComponent {
public:
    // Raises ArgumentException for a name that names no type, and
    // FrameworkException when the type is no behaviour-tree helper.
    void OnInit() override;

    static void Register();

    std::string mBehaviourTreeHelperTypeName = "EngineFramework.BehaviourTreeHelper";
};

}  // namespace EngineFramework
