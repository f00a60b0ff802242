#pragma once

#include "platform/entities/World.h"

namespace Framework::GPUSkinning::ECS {

class RenderCullingSystemGroup;
class SkinningAnimationRenderingSystem;

// Adds the GPU skinning systems in their frame order: delta-time override,
// animation, the culling group with the culling system, rendering.
struct SkinningAnimationSystems {
    RenderCullingSystemGroup* Culling;
    SkinningAnimationRenderingSystem* Rendering;

    static SkinningAnimationSystems AddTo(Engine::Entities::World& world);
};

}  // namespace Framework::GPUSkinning::ECS
