/*
 * Turns playback state and baked clip data into an entity's motion, keeping no state of its own.
 * UpdateAnimation converts clip times into frame indices, blend factors and a fade weight stored
 * on the evaluator; UpdateRootMotion and UpdateJoint read those stored results, so they rely on it
 * having run first. A failed clip or frame lookup there leaves the transform as it was or falls
 * back to the current clip alone. UpdatePlayingData stands apart: it packs values already held by
 * a renderer into shader vectors and reads no clip.
 */
#include "render/gpuskin/ecs/SkinningAnimationEvaluatorUtility.h"

#include "render/gpuskin/SkinningAnimation.h"
#include "render/gpuskin/Utility.h"

#include <algorithm>
#include <cmath>

namespace Framework::GPUSkinning::ECS {

namespace {

using Rendering::Utility;
using Engine::Quaternion;
using Engine::Vector3;

// The pointer refers into the span's own storage, so it must not outlive the clip data.
const SkinningAnimationClipBlob* ClipAt(SkinningAnimationEvaluatorUtility::Clips clips, std::int32_t index) {
    const std::int32_t valid = SkinningAnimationEvaluatorUtility::ValidateClipIndex(clips, index);
    return valid < 0 ? nullptr : &clips[static_cast<std::size_t>(valid)];
}

// Null stands for a negative or past-the-end index, which lets callers treat stale frame numbers
// and missing joints alike.
template <typename T>
const T* ElementAt(const std::vector<T>& items, std::int32_t index) {
    return index >= 0 && static_cast<std::size_t>(index) < items.size() ? &items[static_cast<std::size_t>(index)]
                                                                         : nullptr;
}

// The factor is not clamped, so a value outside 0 to 1 extrapolates.
Vector3 Lerp(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * t; }

// Scale is held apart from position and rotation because UpdateJoint writes it to a different
// component.
struct Pose {
    Vector3 position;
    Quaternion rotation;
    Vector3 scale;
};

// One joint's pose within one clip, factors used as they are; none when
// the joint or a frame lies outside the clip's data.
bool ClipPose(const SkinningAnimationClipBlob& clip, std::int32_t joint, std::int32_t lastFrame,
              std::int32_t currFrame, float factor, Pose& pose) {
    const JointMotionBlob* motion = ElementAt(clip.JointMotions, joint);
    if (motion == nullptr) return false;
    const JointTransformBlob* a = ElementAt(motion->Transforms, lastFrame);
    const JointTransformBlob* b = ElementAt(motion->Transforms, currFrame);
    if (a == nullptr || b == nullptr) return false;
    // Written only after every lookup has passed, so a false return leaves the caller's pose
    // untouched.
    pose = {Lerp(a->Position, b->Position, factor), Utility::Nlerp(a->Rotation, b->Rotation, factor),
            Lerp(a->Scale, b->Scale, factor)};
    return true;
}

Quaternion Scaled(const Quaternion& q, float s) { return {q.x * s, q.y * s, q.z * s, q.w * s}; }

// Keeps the matrix's translation and rotation and gives it `scale`.
void Rescale(Engine::Matrix4x4& m, const Vector3& scale) {
    const float factors[3] = {scale.x, scale.y, scale.z};
    // The first three columns are the matrix's axes. Each is normalised before the new scale goes
    // in, so scales do not pile up from call to call: column (0, 2, 0) with scale 3 becomes (0, 3,
    // 0), not (0, 6, 0).
    for (int c = 0; c < 3; ++c) {
        const Vector3 column{m(0, c), m(1, c), m(2, c)};
        const float length = column.Magnitude();
        Vector3 axis{c == 0 ? 1.0f : 0.0f, c == 1 ? 1.0f : 0.0f, c == 2 ? 1.0f : 0.0f};
        // A zero, infinite or NaN length gives no usable direction, so the matching unit axis
        // stands in. Without it a joint once scaled to 0 would divide by zero here.
        if (length > 0 && std::isfinite(length)) axis = column / length;
        m(0, c) = axis.x * factors[c];
        m(1, c) = axis.y * factors[c];
        m(2, c) = axis.z * factors[c];
    }
}

}  // namespace

std::int32_t SkinningAnimationEvaluatorUtility::ValidateClipIndex(Clips clips, std::int32_t clipIndex) {
    return clipIndex >= 0 && static_cast<std::size_t>(clipIndex) < clips.size() ? clipIndex : -1;
}

void SkinningAnimationEvaluatorUtility::GetFrameData(Clips clips, std::int32_t clipIndex, float time,
                                                     std::int32_t& lastFrameIndex, std::int32_t& currFrameIndex,
                                                     float& factor) {
    const SkinningAnimationClipBlob* clip = ClipAt(clips, clipIndex);
    if (clip == nullptr) {
        lastFrameIndex = currFrameIndex = 0;
        factor = 0;
        return;
    }
    Utility::GetFrameData(clip->FPS, clip->Length, static_cast<std::int32_t>(clip->Frames.size()), time,
                          lastFrameIndex, currFrameIndex, factor);
}

// Compares with -1 only, so indices must already have been through ValidateClipIndex. Progress
// equal to the duration still counts as blending, which gives the fade a last update at full
// weight.
bool SkinningAnimationEvaluatorUtility::IsCrossFadeBlending(std::int32_t lastClipIndex, std::int32_t currClipIndex,
                                                            float crossFadeDuration, float crossFadeProgress) {
    return lastClipIndex != -1 && currClipIndex != -1 && crossFadeDuration > 0 &&
           crossFadeDuration >= crossFadeProgress;
}

void SkinningAnimationEvaluatorUtility::UpdateAnimation(SkinningAnimationEvaluator& e, Clips clips, float deltaTime) {
    const std::int32_t curr = ValidateClipIndex(clips, e.CurrClipIndex);
    // Returning before any write freezes the evaluator: times, frame indices and fade progress all
    // keep their values.
    if (!e.isPlaying || curr == -1) return;
    const std::int32_t last = ValidateClipIndex(clips, e.LastClipIndex);
    const SkinningAnimationClipBlob& currClip = clips[static_cast<std::size_t>(curr)];
    const SkinningAnimationClipBlob* lastClip = last == -1 ? nullptr : &clips[static_cast<std::size_t>(last)];

    // Sampling comes before the clocks move, so a clip started at time 0 shows its pose at 0
    // first, whatever the delta. With no previous clip the second call resets its frame data to
    // zeros.
    GetFrameData(clips, curr, e.CurrClipTime, e.CurrClipLastFrameIndex, e.CurrClipCurrFrameIndex, e.CurrClipFactor);
    GetFrameData(clips, last, e.LastClipTime, e.LastClipLastFrameIndex, e.LastClipCurrFrameIndex, e.LastClipFactor);
    e.LastClipPixelSegmentation = lastClip ? lastClip->PixelSegmentation : 0;
    e.CurrClipPixelSegmentation = currClip.PixelSegmentation;

    e.useCrossFade = IsCrossFadeBlending(last, curr, e.CrossFadeDuration, e.CrossFadeProgress);
    // The division is reached only with a positive duration. For a duration of 0.5 and steps of
    // 0.25, progress 0, 0.25 and 0.5 gives factors 0, 0.5 and 1; at 0.75 blending is off and the
    // factor stays 1, the current clip alone.
    e.CrossFadeFactor =
        e.useCrossFade ? std::clamp(e.CrossFadeProgress / e.CrossFadeDuration, 0.0f, 1.0f) : 1.0f;

    const auto mode = static_cast<Data::WrapMode>(currClip.WrapMode);
    // The current clip's mode gates both clocks: under another mode the previous clip's time
    // stands still too. Otherwise the previous clip advances by its own mode and length, even when
    // no fade is running.
    if (mode == Data::WrapMode::Once || mode == Data::WrapMode::Loop) {
        e.CurrClipTime = Utility::AdvanceTime(mode, currClip.Length, e.CurrClipTime, deltaTime);
        if (lastClip) {
            e.LastClipTime = Utility::AdvanceTime(static_cast<Data::WrapMode>(lastClip->WrapMode), lastClip->Length,
                                                  e.LastClipTime, deltaTime);
        }
    }
    // Advanced after the factor was computed, so this step's delta shows in the next update's
    // fade.
    if (e.useCrossFade) e.CrossFadeProgress += deltaTime;
}

void SkinningAnimationEvaluatorUtility::UpdateRootMotion(const SkinningAnimationEvaluator& e, Clips clips,
                                                         LocalTransform& localTransform, float timeDelta) {
    const SkinningAnimationClipBlob* currClip = ClipAt(clips, e.CurrClipIndex);
    // Only the current clip's root motion flag decides; the previous clip's is not consulted, even
    // during a fade. CullCompletely stops root motion here whether or not the entity is visible,
    // as no visibility is passed in.
    if (!e.isPlaying || currClip == nullptr || !currClip->ApplyRootMotion ||
        e.CullingMode == static_cast<std::int32_t>(Data::CullingMode::CullCompletely)) {
        return;
    }
    // Velocities come from the single current frame, without interpolating by CurrClipFactor.
    const FrameBlob* to = ElementAt(currClip->Frames, e.CurrClipCurrFrameIndex);
    if (to == nullptr) return;
    if (e.useCrossFade) {
        const SkinningAnimationClipBlob* lastClip = ClipAt(clips, e.LastClipIndex);
        const FrameBlob* from = lastClip ? ElementAt(lastClip->Frames, e.LastClipCurrFrameIndex) : nullptr;
        if (from != nullptr) {
            ApplyRootMotionCrossFade(localTransform, *from, *to, e.CrossFadeFactor, timeDelta);
            return;
        }
    }
    // Also reached during a fade when the previous clip or its frame cannot be found; the current
    // clip's motion then applies at full strength.
    ApplyRootMotionNoCrossFade(localTransform, *to, timeDelta);
}

void SkinningAnimationEvaluatorUtility::UpdatePlayingData(const SkinningAnimationRenderer& r,
                                                          Engine::Vector4& lastClipFrameData,
                                                          Engine::Vector4& currClipFrameData,
                                                          Engine::Vector4& crossFadeData, float& dissolve) {
    const auto f = [](std::int32_t v) { return static_cast<float>(v); };
    // Both clips' vectors use the same layout: last frame, current frame, pixel segmentation,
    // factor. The integers travel as floats, which hold them exactly up to 16777216.
    currClipFrameData = {f(r.CurrClipLastFrameIndex), f(r.CurrClipCurrFrameIndex), f(r.CurrClipPixelSegmentation),
                         r.CurrClipFactor};
    crossFadeData = {r.useCrossFade ? 1.0f : 0.0f, r.CrossFadeFactor, 0, 0};
    lastClipFrameData = r.useCrossFade ? Engine::Vector4{f(r.LastClipLastFrameIndex), f(r.LastClipCurrFrameIndex),
                                                         f(r.LastClipPixelSegmentation), r.LastClipFactor}
                                       : Engine::Vector4{};
    dissolve = r.DissolveFactor;
}

void SkinningAnimationEvaluatorUtility::ApplyRootMotionCrossFade(LocalTransform& localTransform,
                                                                 const FrameBlob& fromFrame, const FrameBlob& toFrame,
                                                                 float crossFadeFactor, float timeDelta) {
    // Velocities become displacements before they are blended. From 2 to 4 with a delta of 0.5 and
    // a factor of 0.25, the displacements are 1 and 2 and the result is 1.25.
    const auto blend = [&](const Vector3& from, const Vector3& to) {
        const Vector3 a = from * timeDelta;
        return a + (to * timeDelta - a) * crossFadeFactor;
    };
    ApplyRootMotion(localTransform, blend(fromFrame.RootPositionVelocity, toFrame.RootPositionVelocity),
                    blend(fromFrame.RootRotationVelocity, toFrame.RootRotationVelocity));
}

void SkinningAnimationEvaluatorUtility::ApplyRootMotionNoCrossFade(LocalTransform& localTransform,
                                                                   const FrameBlob& frame, float timeDelta) {
    ApplyRootMotion(localTransform, frame.RootPositionVelocity * timeDelta, frame.RootRotationVelocity * timeDelta);
}

void SkinningAnimationEvaluatorUtility::ApplyRootMotion(LocalTransform& t, const Vector3& move, const Vector3& turn) {
    const Quaternion q = t.Rotation;
    // The move is in the entity's own frame, so it is turned by the rotation held before this
    // step; updating the rotation first would bend the path.
    t.Position += q * move;
    // Euler radians, z then x then y, as one increment.
    const float sx = std::sin(turn.x * 0.5f), cx = std::cos(turn.x * 0.5f);
    const float sy = std::sin(turn.y * 0.5f), cy = std::cos(turn.y * 0.5f);
    const float sz = std::sin(turn.z * 0.5f), cz = std::cos(turn.z * 0.5f);
    // A turn of (0, pi/2, 0) gives about (0, 0.707, 0, 0.707), a quarter turn about y.
    const Quaternion delta{sx * cy * cz + sy * sz * cx, sy * cx * cz - sx * sz * cy, sz * cx * cy - sx * sy * cz,
                           cx * cy * cz + sx * sy * sz};
    // The increment on the left turns about the parent's axes; written as
    // q (q^-1 (delta q)) to match the runtime's rounding.
    const float lengthSquared = Quaternion::Dot(q, q);
    // The rotation must not be all zeros, since its squared length is the divisor; for a unit
    // rotation the factor is 1.
    const Quaternion inverse = Scaled(Quaternion::Inverse(q), 1.0f / lengthSquared);
    t.Rotation = q * (inverse * (delta * q));
}

void SkinningAnimationEvaluatorUtility::UpdateJoint(LocalTransform& localTransform,
                                                    PostTransformMatrix& postTransformMatrix,
                                                    const SkinningAnimationEvaluator& e, Clips clips,
                                                    std::int32_t jointIndex, bool visible) {
    const SkinningAnimationClipBlob* currClip = ClipAt(clips, e.CurrClipIndex);
    if (!e.isPlaying || currClip == nullptr) return;
    // A hidden entity's joints keep their last pose unless the mode is AlwaysAnimate.
    if (!visible && e.CullingMode != static_cast<std::int32_t>(Data::CullingMode::AlwaysAnimate)) return;
    Pose pose;
    if (!ClipPose(*currClip, jointIndex, e.CurrClipLastFrameIndex, e.CurrClipCurrFrameIndex, e.CurrClipFactor, pose)) {
        return;
    }
    // Each clip is first interpolated between its own two frames, then the two poses are blended
    // by the fade weight. If the previous clip lacks this joint or frame, the current clip's pose
    // stands unblended.
    if (e.useCrossFade) {
        const SkinningAnimationClipBlob* lastClip = ClipAt(clips, e.LastClipIndex);
        Pose previous;
        if (lastClip && ClipPose(*lastClip, jointIndex, e.LastClipLastFrameIndex, e.LastClipCurrFrameIndex,
                                 e.LastClipFactor, previous)) {
            const float c = e.CrossFadeFactor;
            pose = {Lerp(previous.position, pose.position, c), Utility::Nlerp(previous.rotation, pose.rotation, c),
                    Lerp(previous.scale, pose.scale, c)};
        }
    }
    localTransform.Position = pose.position;
    localTransform.Rotation = pose.rotation;
    Rescale(postTransformMatrix.Value, pose.scale);
}

}  // namespace Framework::GPUSkinning::ECS
