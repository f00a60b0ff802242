#pragma once

#include "platform/engine/math/Vector4.h"
#include "platform/entities/Transforms.h"
#include "render/gpuskin/SkinningAnimationBlob.h"
#include "render/gpuskin/ecs/SkinningAnimationComponents.h"

#include <cstdint>
#include <span>

namespace Framework::GPUSkinning::ECS {

// The per-instance steps of the entity version, run inside the systems'
// jobs. Every index that comes from game code or from a frame lookup is
// checked against the blob before it is used.
class SkinningAnimationEvaluatorUtility {
public:
    using Clips = std::span<const SkinningAnimationClipBlob>;
    using LocalTransform = Engine::Entities::LocalTransform;
    using PostTransformMatrix = Engine::Entities::PostTransformMatrix;

    // Samples both clips at their times, then advances the times and the fade.
    static void UpdateAnimation(SkinningAnimationEvaluator& evaluator, Clips clips, float deltaTime);
    // Moves and turns the entity by the current clip's root motion.
    static void UpdateRootMotion(const SkinningAnimationEvaluator& evaluator, Clips clips,
                                 LocalTransform& localTransform, float timeDelta);
    // Poses one joint target: position and rotation into its local
    // transform, the joint's scale into its post-transform matrix.
    static void UpdateJoint(LocalTransform& localTransform, PostTransformMatrix& postTransformMatrix,
                            const SkinningAnimationEvaluator& evaluator, Clips clips, std::int32_t jointIndex,
                            bool visible);

    // The renderer's per-instance shader values: the previous clip's frame
    // data only while it blends (else zero), the blend vector, the dissolve.
    static void UpdatePlayingData(const SkinningAnimationRenderer& renderer, Engine::Vector4& lastClipFrameData,
                                  Engine::Vector4& currClipFrameData, Engine::Vector4& crossFadeData, float& dissolve);

    static void ApplyRootMotionCrossFade(LocalTransform& localTransform, const FrameBlob& fromFrame,
                                         const FrameBlob& toFrame, float crossFadeFactor, float timeDelta);
    static void ApplyRootMotionNoCrossFade(LocalTransform& localTransform, const FrameBlob& frame, float timeDelta);

    // The index when it names a clip, else -1.
    static std::int32_t ValidateClipIndex(Clips clips, std::int32_t clipIndex);
    // The frame-lookup rule; an index naming no clip gives 0, 0, 0.
    static void GetFrameData(Clips clips, std::int32_t clipIndex, float time, std::int32_t& lastFrameIndex,
                             std::int32_t& currFrameIndex, float& factor);
    static bool IsCrossFadeBlending(std::int32_t lastClipIndex, std::int32_t currClipIndex, float crossFadeDuration,
                                    float crossFadeProgress);

private:
    static void ApplyRootMotion(LocalTransform& localTransform, const Engine::Vector3& move,
                                const Engine::Vector3& turn);
};

}  // namespace Framework::GPUSkinning::ECS
