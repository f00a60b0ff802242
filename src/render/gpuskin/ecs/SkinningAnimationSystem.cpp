/*
 * Runs one animation step in two stages. The first moves clip time and root motion forward on each
 * evaluator; the second reads the finished evaluators to fill the renderer entities and to pose
 * joint targets. Targets are separate entities, so before any job starts each existing target gets
 * one owning evaluator, and the joint job writes a target for that owner alone. AddJoint claims
 * its target at once, while joints put straight into a buffer are claimed by the next update.
 */
#include "render/gpuskin/ecs/SkinningAnimationSystem.h"

#include "platform/engine/services/Console.h"
#include "platform/entities/Jobs.h"
#include "platform/entities/Lookup.h"
#include "render/gpuskin/ecs/SkinningAnimationEvaluatorUtility.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace Framework::GPUSkinning::ECS {

namespace {

using Utility = SkinningAnimationEvaluatorUtility;
using Engine::Entities::ParallelWriteLookup;
using Engine::Entities::ReadOnlyLookup;

Utility::Clips ClipsOf(const SkinningAnimationReference& reference) {
    if (!reference.SkinningAnimationRef) return {};
    return reference.SkinningAnimationRef->Clips;
}

}  // namespace

void SkinningAnimationSystem::UpdateAnimationJob::Execute(const AnimationQuery::Chunk& chunk) const {
    for (std::size_t i = 0; i < chunk.Count(); ++i) {
        auto& evaluator = chunk.Get<SkinningAnimationEvaluator>(i);
        const Utility::Clips clips = ClipsOf(chunk.Get<SkinningAnimationReference>(i));
        // Speed scales clip time and root motion alike, so the two stay in step: a delta of 0.02
        // at Speed 0.5 moves both on by 0.01.
        const float delta = DeltaTime * evaluator.Speed;
        Utility::UpdateAnimation(evaluator, clips, delta);
        Utility::UpdateRootMotion(evaluator, clips, chunk.Get<LocalTransform>(i), delta);
    }
}

// Each renderer finds its evaluator by entity, so several renderers can share one. Evaluators are
// just read here, and the animation job must be done by then, or a renderer could mix values of
// two updates.
void SkinningAnimationSystem::UpdateRendererJob::Execute(const RendererQuery::Chunk& chunk) const {
    const ReadOnlyLookup<SkinningAnimationEvaluator> evaluators(*world);
    for (std::size_t i = 0; i < chunk.Count(); ++i) {
        auto& r = chunk.Get<SkinningAnimationRenderer>(i);
        // A renderer whose evaluator is gone keeps drawing what it had.
        const SkinningAnimationEvaluator* e = evaluators.TryGet(r.EvaluatorEntity);
        if (e == nullptr) continue;
        r.LastClipLastFrameIndex = e->LastClipLastFrameIndex;
        r.LastClipCurrFrameIndex = e->LastClipCurrFrameIndex;
        r.LastClipPixelSegmentation = e->LastClipPixelSegmentation;
        r.CurrClipLastFrameIndex = e->CurrClipLastFrameIndex;
        r.CurrClipCurrFrameIndex = e->CurrClipCurrFrameIndex;
        r.CurrClipPixelSegmentation = e->CurrClipPixelSegmentation;
        r.LastClipFactor = e->LastClipFactor;
        r.CurrClipFactor = e->CurrClipFactor;
        r.CrossFadeFactor = e->CrossFadeFactor;
        r.DissolveFactor = e->DissolveParam;
        r.useCrossFade = e->useCrossFade;
    }
}

void SkinningAnimationSystem::UpdateJointJob::Execute(const JointQuery::Chunk& chunk) const {
    // Targets lie outside the chunk being worked on, so they are written through lookups from
    // several jobs at once. What keeps those writes apart is the owner test below.
    const ParallelWriteLookup<LocalTransform> transforms(*world);
    const ParallelWriteLookup<PostTransformMatrix> matrices(*world);
    const ReadOnlyLookup<SkinningAnimationJointOwner> owners(*world);
    for (std::size_t i = 0; i < chunk.Count(); ++i) {
        const Entity self = chunk.Entity(i);
        const auto& evaluator = chunk.Get<SkinningAnimationEvaluator>(i);
        const Utility::Clips clips = ClipsOf(chunk.Get<SkinningAnimationReference>(i));
        const auto& joints = chunk.Get<JointBuffer>(i).Elements;
        // k is handed to UpdateJoint as the joint's index, so a skipped joint still uses up its
        // number: if joint 1 has no target, joint 2 is still posed with index 2.
        for (std::size_t k = 0; k < joints.size(); ++k) {
            // Only the joint that took the target writes it, so no two
            // jobs write one target.
            const auto* owner = owners.TryGet(joints[k].Target);
            if (owner == nullptr || owner->EvaluatorEntity != self) continue;
            LocalTransform* transform = transforms.TryGet(joints[k].Target);
            PostTransformMatrix* matrix = matrices.TryGet(joints[k].Target);
            if (transform == nullptr || matrix == nullptr) continue;
            // Joints follow the animation even while culled.
            Utility::UpdateJoint(*transform, *matrix, evaluator, clips, static_cast<std::int32_t>(k), true);
        }
    }
}

void SkinningAnimationSystem::OnUpdate(World& world) {
    // The singleton wins over the world's own delta whenever it exists, even when it holds 0,
    // which makes this a step of no time.
    const auto* deltaSingleton = world.TryGetSingleton<SkinningAnimationSystemDeltaTime>();
    const float delta = deltaSingleton ? deltaSingleton->DeltaTime : world.DeltaTime();

    mAnimation.Refresh(world);
    mRenderers.Refresh(world);
    mJoints.Refresh(world);
    // Giving an owner adds a component, which can move entities to other chunks, so the queries
    // are refreshed before the jobs walk them.
    if (ClaimJointTargets(world)) {
        mAnimation.Refresh(world);
        mRenderers.Refresh(world);
        mJoints.Refresh(world);
    }

    const UpdateAnimationJob animation{delta};
    // This pass has to end before the next two begin: they read the evaluators it writes, and root
    // motion and joint posing both write LocalTransform.
    Engine::Entities::Jobs::ParallelForChunks(world, mAnimation,
                                              [&](const AnimationQuery::Chunk& chunk) { animation.Execute(chunk); });
    const UpdateRendererJob renderers{&world};
    const UpdateJointJob joints{&world};
    // These two can overlap because they write different components: one
    // SkinningAnimationRenderer, the other LocalTransform and PostTransformMatrix.
    Engine::Entities::Jobs::RunBoth(
        world,
        [&] {
            Engine::Entities::Jobs::ParallelForChunks(
                world, mRenderers, [&](const RendererQuery::Chunk& chunk) { renderers.Execute(chunk); });
        },
        [&] {
            Engine::Entities::Jobs::ParallelForChunks(world, mJoints,
                                                      [&](const JointQuery::Chunk& chunk) { joints.Execute(chunk); });
        });
}

bool SkinningAnimationSystem::ClaimJointTargets(World& world) {
    // Game code may fill a joint buffer directly: a target nobody poses yet
    // goes to the first evaluator that lists it, before any job runs.
    std::vector<std::pair<Entity, Entity>> unclaimed;  // target, evaluator
    // No component is added inside this loop, as that could move entities in the chunks it walks.
    // New claims are gathered and applied afterwards; a change of owner just overwrites a field,
    // so it is done on the spot.
    for (std::size_t c = 0; c < mJoints.ChunkCount(); ++c) {
        const auto chunk = mJoints.GetChunk(c);
        for (std::size_t i = 0; i < chunk.Count(); ++i) {
            const Entity self = chunk.Entity(i);
            for (const Joint& joint : chunk.Get<JointBuffer>(i).Elements) {
                if (!world.Exists(joint.Target)) continue;
                auto* owner = world.TryGetComponent<SkinningAnimationJointOwner>(joint.Target);
                if (owner == nullptr) {
                    unclaimed.emplace_back(joint.Target, self);
                } else if (owner->EvaluatorEntity != self) {
                    // An owner whose buffer went hands the target on.
                    if (!world.HasComponent<JointBuffer>(owner->EvaluatorEntity)) owner->EvaluatorEntity = self;
                    else ReportSecondBuffer(*owner, joint);
                }
            }
        }
    }
    // One target can be in the list more than once. If evaluators A and B both list T, the entry
    // of A adds the owner and the entry of B finds it and reports the joint, so query order
    // decides who poses T.
    for (const auto& claim : unclaimed) {
        // Named copies: clang 14 cannot capture a structured binding.
        const Entity target = claim.first;
        const Entity evaluator = claim.second;
        if (auto* owner = world.TryGetComponent<SkinningAnimationJointOwner>(target)) {
            if (owner->EvaluatorEntity != evaluator) {
                const auto& joints = *world.TryGetBuffer<Joint>(evaluator);
                ReportSecondBuffer(*owner, *std::find_if(joints.begin(), joints.end(),
                                                         [&](const Joint& j) { return j.Target == target; }));
            }
            continue;
        }
        world.AddComponent<SkinningAnimationJointOwner>(target, {evaluator});
    }
    return !unclaimed.empty();
}

// The flag sits on the target's owner component, so a target causes one message even though
// ClaimJointTargets meets the clash again on each update.
void SkinningAnimationSystem::ReportSecondBuffer(SkinningAnimationJointOwner& owner, const Joint& joint) {
    if (owner.SecondBufferReported) return;
    owner.SecondBufferReported = true;
    Engine::Console::LogError(fmt::format(
        "GPU skinning joint \"{}\" is not posed: its target is in another joint buffer, which poses it",
        joint.Name.View()));
}

bool SkinningAnimationSystem::AddJoint(World& world, Entity evaluatorEntity, std::string_view name, Entity target) {
    // This can add a buffer and a component, so it must not be called while a query's chunks are
    // being walked.
    std::vector<Joint>* buffer = world.TryGetBuffer<Joint>(evaluatorEntity);
    if (buffer == nullptr) buffer = &world.AddBuffer<Joint>(evaluatorEntity);
    buffer->push_back({Engine::Entities::FixedString128(name), target});
    auto* owner = world.TryGetComponent<SkinningAnimationJointOwner>(target);
    if (owner != nullptr) owner->SecondBufferReported = true;  // reported here, once
    if (!world.Exists(target) || owner != nullptr) {
        Engine::Console::LogError(fmt::format(
            "GPU skinning joint \"{}\" is not posed: its target is gone or another joint poses it",
            buffer->back().Name.View()));
        return false;
    }
    world.AddComponent<SkinningAnimationJointOwner>(target, {evaluatorEntity});
    return true;
}

}  // namespace Framework::GPUSkinning::ECS
