#pragma once

#include "engine/device/SceneObjectLevelGroup.h"
#include "platform/engine/object/Behaviour.h"

#include <functional>
#include <string_view>
#include <vector>

namespace Framework::Engine::DevicePerformance {

// Each time it is enabled, activates the first authored group the device
// qualifies for and deactivates the objects of every other group (an object
// in both stays active). With groups authored from the highest level down,
// the device gets the richest group it can.
class DevicePerformanceLevelActiveSwitch : public ::Engine::Behaviour {
public:
    using FeaturePredicate = std::function<bool(std::string_view featureName)>;

    // Whether a manifest feature is enabled; installed by the manifest
    // step of the launch. Without it, a group that needs a feature is never
    // chosen. Main thread only.
    static FeaturePredicate& IsFeatureEnabledImpl();

    // Authored as "controlTargets": a list of {"activeOnLevel",
    // "requireFeature", "noFeatureCheckOnDebug", "targets": [{"ref": id}]}.
    static void Register();

    std::vector<SceneObjectLevelGroup> controlTargets;

protected:
    void OnEnable() override;
};

}  // namespace Framework::Engine::DevicePerformance
