#pragma once

#include "platform/entities/Query.h"
#include "platform/entities/Transforms.h"
#include "platform/entities/World.h"
#include "render/gpuskin/ecs/SkinningAnimationComponents.h"
#include "render/gpuskin/ecs/SkinningAnimationCullingComponents.h"

#include <memory>
#include <vector>

namespace Framework::GPUSkinning::ECS {

// A group for culling systems; it updates its members in order.
class RenderCullingSystemGroup : public Engine::Entities::SystemBase {
public:
    template <typename S, typename... Args>
    S& AddSystem(Engine::Entities::World& world, Args&&... args) {
        auto system = std::make_unique<S>(std::forward<Args>(args)...);
        S& ref = *system;
        mSystems.push_back(std::move(system));
        ref.OnCreate(world);
        return ref;
    }
    void OnUpdate(Engine::Entities::World& world) override;

private:
    std::vector<std::unique_ptr<Engine::Entities::SystemBase>> mSystems;
};

// Decides which renderer entities the main camera sees: world boxes from
// local boxes, the frustum test on the animated entity's box, and the
// animated entity's active flag. Runs only while the camera singleton,
// a culled entity and a renderer exist; its jobs are done when it returns.
class SkinningAnimationCullingSystem : public Engine::Entities::SystemBase {
public:
    using World = Engine::Entities::World;
    using LocalToWorld = Engine::Entities::LocalToWorld;
    using BoundsQuery = Engine::Entities::Query<LocalToWorld, SkinningAnimationRenderBounds, SkinningAnimationWorldBounds>;
    using VisibleQuery = Engine::Entities::Query<SkinningAnimationCullingVisible, SkinningAnimationWorldBounds>;
    using RendererQuery = Engine::Entities::Query<SkinningAnimationRenderer>;

    struct UpdateRenderWorldBoundsJob {
        void Execute(const BoundsQuery::Chunk& chunk) const;
    };
    struct UpdateRenderVisibleByCullingJob {
        SkinningAnimationCullingSystemPlanes Planes;
        void Execute(const VisibleQuery::Chunk& chunk) const;
    };
    struct UpdateRendererCullingJob {
        const World* world;
        void Execute(const RendererQuery::Chunk& chunk) const;
    };

    // The enclosing axis-aligned box of a local box under a matrix.
    static Engine::Bounds TransformBounds(const Engine::Matrix4x4& localToWorld, const Engine::Bounds& local);
    // Whether a box lies at least partly on the inner side of every plane.
    static bool IsVisible(const SkinningAnimationCullingSystemPlanes& planes, const Engine::Bounds& box);

    bool ShouldRun(World& world) override;
    void OnUpdate(World& world) override;

private:
    BoundsQuery mBounds;
    VisibleQuery mVisible;
    RendererQuery mRenderers;
};

}  // namespace Framework::GPUSkinning::ECS
