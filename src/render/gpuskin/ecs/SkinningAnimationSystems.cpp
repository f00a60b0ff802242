/*
 * Registers the GPU skinning systems with a world; the order of the calls is the frame order, so
 * moving one changes what the later systems see.
 */
#include "render/gpuskin/ecs/SkinningAnimationSystems.h"

#include "render/gpuskin/ecs/SkinningAnimationCullingSystem.h"
#include "render/gpuskin/ecs/SkinningAnimationDeltaTimeOverrideSystem.h"
#include "render/gpuskin/ecs/SkinningAnimationRenderingSystem.h"
#include "render/gpuskin/ecs/SkinningAnimationSystem.h"

namespace Framework::GPUSkinning::ECS {

SkinningAnimationSystems SkinningAnimationSystems::AddTo(Engine::Entities::World& world) {
    world.AddSystem<SkinningAnimationDeltaTimeOverrideSystem>();
    world.AddSystem<SkinningAnimationSystem>();
    auto& culling = world.AddSystem<RenderCullingSystemGroup>();
    culling.AddSystem<SkinningAnimationCullingSystem>(world);
    auto& rendering = world.AddSystem<SkinningAnimationRenderingSystem>();
    // Both pointers refer to systems that were added above; the caller does not own them.
    return {&culling, &rendering};
}

}  // namespace Framework::GPUSkinning::ECS
