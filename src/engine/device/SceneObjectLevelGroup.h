#pragma once

#include "platform/engine/object/EngineObject.h"
#include "platform/engine/object/SceneObject.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Framework::Engine::DevicePerformance {

// One authored group of a level switch: objects that may be active from a
// device level on, perhaps only while a manifest feature is enabled.
struct SceneObjectLevelGroup {
    // The lowest device level at which the group may be active.
    std::int32_t activeOnLevel = 0;
    // A feature that must be enabled; empty or white space for none.
    std::string requireFeature;
    // No effect in this build.
    bool noFeatureCheckOnDebug = false;
    std::vector<::Engine::WeakRef<::Engine::SceneObject>> targets;
};

}  // namespace Framework::Engine::DevicePerformance
