/*
 * Decides each frame which renderers are drawn, by testing world-space boxes against the camera's
 * frustum planes. OnUpdate copies the published planes, then runs three passes over entity chunks:
 * local boxes become world boxes, world boxes become visibility flags, and those flags, joined
 * with the active flag, are copied to the renderers. Each pass reads what the one before wrote, so
 * their order matters. Without a published camera the system does not run and the flags keep their
 * last values.
 */
#include "render/gpuskin/ecs/SkinningAnimationCullingSystem.h"

#include "platform/entities/Jobs.h"
#include "platform/entities/Lookup.h"

#include <cmath>

namespace Framework::GPUSkinning::ECS {

namespace Jobs = Engine::Entities::Jobs;
using Engine::Entities::ReadOnlyLookup;

void RenderCullingSystemGroup::OnUpdate(Engine::Entities::World& world) {
    for (auto& system : mSystems) {
        // ShouldRun is asked right before each update rather than for all systems up front, so it
        // sees changes made by systems earlier in the list.
        if (system->ShouldRun(world)) system->OnUpdate(world);
    }
}

Engine::Bounds SkinningAnimationCullingSystem::TransformBounds(const Engine::Matrix4x4& m, const Engine::Bounds& local) {
    Engine::Bounds world;
    world.center = m.MultiplyPoint(local.center);
    const float e[3] = {local.extents.x, local.extents.y, local.extents.z};
    float out[3];
    for (int r = 0; r < 3; ++r) {
        // Absolute values give the axis-aligned box that encloses the turned one. A 90 degree turn
        // about z takes extents (1, 2, 3) to (2, 1, 3); with signed entries the first would come
        // out as -2. Translation is left out, as it moves only the centre.
        out[r] = std::abs(m(r, 0)) * e[0] + std::abs(m(r, 1)) * e[1] + std::abs(m(r, 2)) * e[2];
    }
    world.extents = {out[0], out[1], out[2]};
    return world;
}

bool SkinningAnimationCullingSystem::IsVisible(const SkinningAnimationCullingSystemPlanes& planes,
                                               const Engine::Bounds& box) {
    const Engine::Vector3& c = box.center;
    const Engine::Vector3& e = box.extents;
    for (int i = 0; i < 6; ++i) {
        const Engine::Vector3& n = planes.GetNormal(i);
        const float radius = std::abs(n.x) * e.x + std::abs(n.y) * e.y + std::abs(n.z) * e.z;
        // The radius is the box's reach along the normal, so it is rejected only when wholly
        // behind one plane. With normal (1, 0, 0), distance 5 and x extent 2, a centre at x = -6
        // gives -1 and stays, while -8 gives -3, below -2, and goes. A box outside near a frustum
        // corner can still pass.
        if (Engine::Vector3::Dot(n, c) + planes.GetDistance(i) < -radius) return false;
    }
    return true;
}

void SkinningAnimationCullingSystem::UpdateRenderWorldBoundsJob::Execute(const BoundsQuery::Chunk& chunk) const {
    for (std::size_t i = 0; i < chunk.Count(); ++i) {
        chunk.Get<SkinningAnimationWorldBounds>(i).Value =
            TransformBounds(chunk.Get<LocalToWorld>(i).Value, chunk.Get<SkinningAnimationRenderBounds>(i).Value);
    }
}

void SkinningAnimationCullingSystem::UpdateRenderVisibleByCullingJob::Execute(const VisibleQuery::Chunk& chunk) const {
    for (std::size_t i = 0; i < chunk.Count(); ++i) {
        chunk.Get<SkinningAnimationCullingVisible>(i).Visible =
            IsVisible(Planes, chunk.Get<SkinningAnimationWorldBounds>(i).Value);
    }
}

// Writes only to renderers of its own chunk and reads evaluator entities through read-only
// lookups. All renderers naming the same evaluator therefore share its visibility.
void SkinningAnimationCullingSystem::UpdateRendererCullingJob::Execute(const RendererQuery::Chunk& chunk) const {
    const ReadOnlyLookup<SkinningAnimationCullingVisible> visibles(*world);
    const ReadOnlyLookup<SkinningAnimationActive> actives(*world);
    for (std::size_t i = 0; i < chunk.Count(); ++i) {
        auto& renderer = chunk.Get<SkinningAnimationRenderer>(i);
        // A missing evaluator entity or flag hides the renderer.
        const auto* visible = visibles.TryGet(renderer.EvaluatorEntity);
        const auto* active = actives.TryGet(renderer.EvaluatorEntity);
        renderer.visible = visible && active && visible->Visible && active->ActiveSelf;
    }
}

bool SkinningAnimationCullingSystem::ShouldRun(World& world) {
    if (!world.HasSingleton<SkinningAnimationCullingMainCamera>()) return false;
    // Refreshed before the emptiness test, so the answer reflects the entities present now.
    mVisible.Refresh(world);
    mRenderers.Refresh(world);
    return !mVisible.IsEmpty() && !mRenderers.IsEmpty();
}

void SkinningAnimationCullingSystem::OnUpdate(World& world) {
    const auto* camera = world.TryGetSingleton<SkinningAnimationCullingMainCamera>();
    // Repeats the check in ShouldRun, so a direct call without a camera does nothing.
    if (camera == nullptr) return;
    UpdateRenderVisibleByCullingJob visible;
    for (int i = 0; i < 6; ++i) {
        const Engine::Vector4& plane = (*camera)[i];
        visible.Planes.GetNormal(i) = {plane.x, plane.y, plane.z};
        visible.Planes.GetDistance(i) = plane.w;
    }
    mBounds.Refresh(world);
    mVisible.Refresh(world);
    mRenderers.Refresh(world);

    const UpdateRenderWorldBoundsJob bounds;
    Jobs::ParallelForChunks(world, mBounds, [&](const BoundsQuery::Chunk& chunk) { bounds.Execute(chunk); });
    Jobs::ParallelForChunks(world, mVisible, [&](const VisibleQuery::Chunk& chunk) { visible.Execute(chunk); });
    // This job needs the world itself, because the flags it reads sit on other entities than the
    // renderers it walks.
    const UpdateRendererCullingJob renderers{&world};
    Jobs::ParallelForChunks(world, mRenderers, [&](const RendererQuery::Chunk& chunk) { renderers.Execute(chunk); });
}

}  // namespace Framework::GPUSkinning::ECS
