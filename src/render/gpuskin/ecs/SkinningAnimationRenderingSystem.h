#pragma once

#include "platform/engine/asset/MaterialPropertyBlock.h"
#include "platform/engine/math/Matrix4x4.h"
#include "platform/engine/math/Vector4.h"
#include "platform/entities/Query.h"
#include "platform/entities/Transforms.h"
#include "platform/entities/World.h"
#include "render/gpuskin/ecs/SkinningAnimationComponents.h"
#include "render/gpuskin/ecs/SkinningAnimationRenderData.h"

#include <array>
#include <cstddef>

namespace Framework::GPUSkinning::ECS {

// One visible entity in a bucket list; nodes live in the frame's scratch
// memory.
struct SkinningAnimationBucket {
    const SkinningAnimationRenderer* Renderer = nullptr;
    const Engine::Entities::LocalToWorld* LocalToWorld = nullptr;
    SkinningAnimationBucket* Next = nullptr;
};

// Draws the visible renderer entities with instanced draws: one bucket per
// render data value, batches of up to 1023 instances, one draw per
// sub-mesh, the frame data in per-instance arrays of one property block.
// Main thread; runs after the evaluation and culling systems.
class SkinningAnimationRenderingSystem : public Engine::Entities::SystemBase {
public:
    static constexpr std::size_t kMaxInstances = 1023;
    using World = Engine::Entities::World;
    using LocalToWorld = Engine::Entities::LocalToWorld;
    using RenderQuery =
        Engine::Entities::SharedQuery<SkinningAnimationRenderData, SkinningAnimationRenderer, LocalToWorld>;

    struct UpdatePlayingDataJob {
        const SkinningAnimationRenderer* const* Renderers;
        const LocalToWorld* const* LocalToWorlds;
        Engine::Matrix4x4* Matrices;
        Engine::Vector4* LastClipFrameData;
        Engine::Vector4* CurrClipFrameData;
        Engine::Vector4* CrossFadeData;
        float* DissolveParam;
        void Execute(std::size_t index) const;
    };

    void OnUpdate(World& world) override;
    void Process(World& world, RenderQuery& query);
    void Render(World& world, const SkinningAnimationRenderData& renderData, const SkinningAnimationBucket* node);

private:
    void Flush(World& world, const SkinningAnimationRenderData& renderData, std::size_t count, int subMeshes);

    RenderQuery _query;
    std::array<const SkinningAnimationRenderer*, kMaxInstances> _renderers{};
    std::array<const LocalToWorld*, kMaxInstances> _localToWorlds{};
    std::array<Engine::Matrix4x4, kMaxInstances> _matrices{};
    std::array<Engine::Vector4, kMaxInstances> _lastClipFrameData{};
    std::array<Engine::Vector4, kMaxInstances> _currClipFrameData{};
    std::array<Engine::Vector4, kMaxInstances> _crossFadeData{};
    std::array<float, kMaxInstances> _dissolveParam{};
    Engine::MaterialPropertyBlock _materialPropertyBlock;
    bool _warnedMissingBaseColor = false;
};

}  // namespace Framework::GPUSkinning::ECS
