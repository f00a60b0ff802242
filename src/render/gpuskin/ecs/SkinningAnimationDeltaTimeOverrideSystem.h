#pragma once

#include "platform/entities/World.h"

#include <optional>

namespace Framework::GPUSkinning::ECS {

// Lets game code replace the animation's frame delta: while
// OverrideDeltaTime holds a value the delta singleton carries it, and once
// it is cleared the singleton goes in the same update. Run it before the
// animation system.
class SkinningAnimationDeltaTimeOverrideSystem : public Engine::Entities::SystemBase {
public:
    // Main thread only.
    static std::optional<float> OverrideDeltaTime;

    void OnUpdate(Engine::Entities::World& world) override;
};

}  // namespace Framework::GPUSkinning::ECS
