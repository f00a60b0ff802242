#pragma once

#include "platform/entities/Query.h"
#include "platform/entities/Transforms.h"
#include "platform/entities/World.h"
#include "render/gpuskin/ecs/SkinningAnimationComponents.h"

#include <string_view>

namespace Framework::GPUSkinning::ECS {

struct SkinningAnimationJointOwner;

// Advances every evaluator, applies root motion, copies the frame data to
// the renderer entities and poses the joint targets. Its jobs are done
// when the update returns.
class SkinningAnimationSystem : public Engine::Entities::SystemBase {
public:
    using World = Engine::Entities::World;
    using Entity = Engine::Entities::Entity;
    using LocalTransform = Engine::Entities::LocalTransform;
    using PostTransformMatrix = Engine::Entities::PostTransformMatrix;
    using JointBuffer = Engine::Entities::DynamicBuffer<Joint>;

    using AnimationQuery = Engine::Entities::Query<SkinningAnimationEvaluator, SkinningAnimationReference, LocalTransform>;
    using RendererQuery = Engine::Entities::Query<SkinningAnimationRenderer>;
    using JointQuery = Engine::Entities::Query<SkinningAnimationEvaluator, SkinningAnimationReference, JointBuffer>;

    struct UpdateAnimationJob {
        float DeltaTime = 0;
        void Execute(const AnimationQuery::Chunk& chunk) const;
    };
    struct UpdateRendererJob {
        World* world;
        void Execute(const RendererQuery::Chunk& chunk) const;
    };
    struct UpdateJointJob {
        World* world;
        void Execute(const JointQuery::Chunk& chunk) const;
    };

    void OnUpdate(World& world) override;

    // Appends a joint to the evaluator entity's buffer (made when missing).
    // A target that another joint poses already is refused with an error:
    // two writers of one target would race. The joint is appended either
    // way, so later joints keep their motion indices, but a refused one is
    // never posed. Returns whether the target was taken.
    static bool AddJoint(World& world, Entity evaluatorEntity, std::string_view name, Entity target);

private:
    // Gives every unowned joint target an owner; says whether any was given.
    bool ClaimJointTargets(World& world);
    static void ReportSecondBuffer(SkinningAnimationJointOwner& owner, const Joint& joint);

    AnimationQuery mAnimation;
    RendererQuery mRenderers;
    JointQuery mJoints;
};

// Marks the evaluator that poses a target entity; one per target. A second
// buffer listing the target is reported once and does not pose it.
struct SkinningAnimationJointOwner {
    Engine::Entities::Entity EvaluatorEntity;
    bool SecondBufferReported = false;
};

}  // namespace Framework::GPUSkinning::ECS
