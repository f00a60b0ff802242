/*
 * Mirrors a static optional value into an ECS singleton: an existing one is overwritten, a missing
 * one created, and an empty optional removes it. The test is for presence, so an override of 0
 * still counts.
 */
#include "render/gpuskin/ecs/SkinningAnimationDeltaTimeOverrideSystem.h"

#include "render/gpuskin/ecs/SkinningAnimationComponents.h"

namespace Framework::GPUSkinning::ECS {

std::optional<float> SkinningAnimationDeltaTimeOverrideSystem::OverrideDeltaTime;

void SkinningAnimationDeltaTimeOverrideSystem::OnUpdate(Engine::Entities::World& world) {
    if (OverrideDeltaTime) {
        if (auto* singleton = world.TryGetSingleton<SkinningAnimationSystemDeltaTime>()) {
            singleton->DeltaTime = *OverrideDeltaTime;
        } else {
            world.CreateSingleton<SkinningAnimationSystemDeltaTime>("", {*OverrideDeltaTime});
        }
    } else {
        world.DestroySingleton<SkinningAnimationSystemDeltaTime>();
    }
}

}  // namespace Framework::GPUSkinning::ECS
