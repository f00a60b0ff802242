/*
 * Works out which frames of a clip to show and applies the result to shaders or joints.
 * GetFrameData turns a clip time into two frame indices and a weight; UpdatePlayingData packs
 * these into a property block, while UpdateJoints uses the same numbers to pose transforms on the
 * CPU. During a cross-fade both add the previous clip, with CrossFadeBlendFactor as the weight of
 * the current one. Nothing is stored here, so callers keep the times, indices and fade progress
 * between calls. Mind the argument order: some methods take fade duration before progress and
 * others the reverse, and swapped floats still compile.
 */
#include "render/gpuskin/Utility.h"

#include "render/gpuskin/Defines.h"

#include <algorithm>
#include <cmath>

namespace Framework::GPUSkinning::Rendering {

namespace {

// NaN goes to `hi`, so it never reaches an integer conversion.
float ClampNumber(float value, float lo, float hi) { return std::fmax(lo, std::fmin(value, hi)); }

// NaN comes out as 1, because ClampNumber sends it to the upper bound.
float Clamp01(float value) { return ClampNumber(value, 0.0f, 1.0f); }

// The weight is used as given, so callers clamp it first.
Engine::Vector3 Lerp(const Engine::Vector3& a, const Engine::Vector3& b, float t) { return a + (b - a) * t; }

struct Pose {
    Engine::Vector3 position;
    Engine::Quaternion rotation;
    Engine::Vector3 scale;
};

// The pose of one joint within one clip; none when the clip has no motion
// for it or the frames lie outside it.
bool ClipPose(const Utility::Clip& clip, std::size_t joint, std::int32_t lastFrame, std::int32_t currFrame,
              float factor, Pose& pose) {
    if (joint >= clip.jointMotions.size()) return false;
    const auto& transforms = clip.jointMotions[joint].transforms;
    // The signs are tested before the casts to an unsigned type. Both indices are checked because
    // the two frames are read separately.
    if (lastFrame < 0 || currFrame < 0 || static_cast<std::size_t>(lastFrame) >= transforms.size() ||
        static_cast<std::size_t>(currFrame) >= transforms.size()) {
        return false;
    }
    const Data::JointTransform& a = transforms[static_cast<std::size_t>(lastFrame)];
    const Data::JointTransform& b = transforms[static_cast<std::size_t>(currFrame)];
    // GetFrameData can hand over a weight below 0, above 1 or NaN; clamping keeps the pose between
    // the two frames.
    const float t = Clamp01(factor);
    // The output is written on success only, so a caller must look at the result before using the
    // pose.
    pose = {Lerp(a.position, b.position, t), Utility::Nlerp(a.rotation, b.rotation, t), Lerp(a.scale, b.scale, t)};
    return true;
}

}  // namespace

void Utility::UpdateKeyword(Engine::Material* material, Data::Quality quality) {
    if (material == nullptr) return;
    // Keywords stay on a material until disabled, so all three are cleared first. Without this,
    // going from High to Medium would leave the High keyword on next to Medium.
    material->DisableKeyword(Defines::KeywordQualityHigh);
    material->DisableKeyword(Defines::KeywordQualityMedium);
    material->DisableKeyword(Defines::KeywordQualityLow);
    if (quality == Data::Quality::High) material->EnableKeyword(Defines::KeywordQualityHigh);
    if (quality == Data::Quality::Medium) material->EnableKeyword(Defines::KeywordQualityMedium);
    material->EnableKeyword(Defines::KeywordQualityLow);
}

// The end is inclusive: with duration 0.3 and progress 0.3 the fade still counts as blending, at
// factor 1.
bool Utility::IsCrossFadeBlending(const Clip* lastAnimationClip, const Clip* currAnimationClip,
                                  float crossFadeDuration, float crossFadeProgress) {
    return lastAnimationClip != nullptr && currAnimationClip != nullptr && crossFadeDuration > 0 &&
           crossFadeDuration >= crossFadeProgress;
}

float Utility::CrossFadeBlendFactor(float crossFadeProgress, float crossFadeDuration) {
    // Written as a negated comparison so that a NaN duration also takes this exit, along with 0,
    // which would otherwise divide by zero. A progress of 0.1 in a 0.4 fade gives 0.25.
    if (!(crossFadeDuration > 0)) return 1.0f;
    return Clamp01(crossFadeProgress / crossFadeDuration);
}

float Utility::NormalizeTimeToClipTime(const Clip* animationClip, float normalizedTime) {
    if (animationClip == nullptr) return 0.0f;
    // Values past 1 stop at the clip's end instead of wrapping: 1.25 on a clip of length 2 gives
    // 2, not 0.5.
    return Clamp01(normalizedTime) * animationClip->length;
}

void Utility::GetFrameData(const Clip* clip, float time, std::int32_t& lastFrameIndex, std::int32_t& currFrameIndex,
                           float& factor) {
    if (clip == nullptr) {
        lastFrameIndex = currFrameIndex = 0;
        factor = 0;
        return;
    }
    GetFrameData(clip->fps, clip->length, static_cast<std::int32_t>(clip->frames.size()), time, lastFrameIndex,
                 currFrameIndex, factor);
}

// With 30 fps, length 1 and 30 frames, time 0.25 gives t = 7.5, so frames 7 and 8 with factor 0.5.
// Time 0.98 gives t = 29.4; the upper index 30 is clamped to 29, both frames are the same, and the
// factor no longer matters.
void Utility::GetFrameData(float fps, float length, std::int32_t frameCount, float time, std::int32_t& lastFrameIndex,
                           std::int32_t& currFrameIndex, float& factor) {
    // A frame count of 0 gives 0 here rather than -1, so the clamp range below stays valid.
    const float lastFrame = static_cast<float>(std::max(frameCount - 1, 0));
    // A NaN time fails this comparison and goes on to the clamps, which send both indices to the
    // last frame.
    if (time >= length) {
        lastFrameIndex = currFrameIndex = static_cast<std::int32_t>(lastFrame);
        factor = 1;
        return;
    }
    const float t = fps * time;
    const float last = ClampNumber(std::floor(t), 0.0f, lastFrame);
    const float curr = ClampNumber(std::ceil(t), 0.0f, lastFrame);
    lastFrameIndex = static_cast<std::int32_t>(last);
    currFrameIndex = static_cast<std::int32_t>(curr);
    // Measured from the clamped index and not clamped itself: t = -0.5 gives frame 0 with factor
    // -0.5. On a whole t both indices agree and the factor is 0.
    factor = t - last;
}

// For length 1, time 0.9 and delta 0.2, Once stops at 1 and Loop goes on at about 0.1. A looped
// sum of -0.1 stays -0.1, which GetFrameData samples as frame 0.
float Utility::AdvanceTime(Data::WrapMode wrapMode, float length, float time, float timeDelta) {
    switch (wrapMode) {
        case Data::WrapMode::Once:
            return std::min(time + timeDelta, length);
        case Data::WrapMode::Loop:
            return std::fmod(time + timeDelta, length);
    }
    return time;
}

void Utility::UpdatePlayingData(Engine::MaterialPropertyBlock& propertyBlock, const Clip* lastAnimationClip,
                                std::int32_t lastClipLastFrameIndex, std::int32_t lastClipCurrFrameIndex,
                                float lastClipFactor, const Clip* currAnimationClip,
                                std::int32_t currClipLastFrameIndex, std::int32_t currClipCurrFrameIndex,
                                float currClipFactor, float crossFadeDuration, float crossFadeProgress) {
    const auto segmentation = [](const Clip* clip) {
        return clip ? static_cast<float>(clip->pixelSegmentation) : 0.0f;
    };
    propertyBlock.SetVector(Defines::ShaderPropIDCurrClipFrameData,
                            {static_cast<float>(currClipLastFrameIndex), static_cast<float>(currClipCurrFrameIndex),
                             segmentation(currAnimationClip), currClipFactor});
    // The player calls this only with a current clip, so the previous one decides.
    const bool blending = crossFadeDuration >= crossFadeProgress && crossFadeDuration > 0 && lastAnimationClip;
    if (!blending) {
        // No fade: the flag is 0 and the current clip has full weight. The previous clip's vector
        // is not rewritten and keeps whatever the block held.
        propertyBlock.SetVector(Defines::ShaderPropIDCrossFadeData, {0, 1, 0, 0});
        return;
    }
    // A progress of 0.1 in a fade of 0.4 writes 1 and 0.25.
    propertyBlock.SetVector(Defines::ShaderPropIDCrossFadeData,
                            {1, CrossFadeBlendFactor(crossFadeProgress, crossFadeDuration), 0, 0});
    propertyBlock.SetVector(Defines::ShaderPropIDLastClipFrameData,
                            {static_cast<float>(lastClipLastFrameIndex), static_cast<float>(lastClipCurrFrameIndex),
                             segmentation(lastAnimationClip), lastClipFactor});
}

void Utility::UpdateJoints(std::span<const Engine::WeakRef<Engine::Transform>> joints, const Clip* lastClip,
                           std::int32_t lastClipLastFrameIndex, std::int32_t lastClipCurrFrameIndex,
                           float lastClipFactor, const Clip* currClip, std::int32_t currClipLastFrameIndex,
                           std::int32_t currClipCurrFrameIndex, float currClipFactor, float crossFadeProgress,
                           float crossFadeDuration) {
    if (joints.empty() || currClip == nullptr) return;
    const float c = CrossFadeBlendFactor(crossFadeProgress, crossFadeDuration);
    const bool blending = lastClip != nullptr && crossFadeDuration > 0 && crossFadeProgress <= crossFadeDuration;
    // The index ties joints[j] to jointMotions[j], so a destroyed joint must keep its slot;
    // removing it would shift the later joints onto the wrong motion.
    for (std::size_t j = 0; j < joints.size(); ++j) {
        Engine::Transform* joint = joints[j].Get();
        Pose pose;
        if (joint == nullptr ||
            !ClipPose(*currClip, j, currClipLastFrameIndex, currClipCurrFrameIndex, currClipFactor, pose)) {
            // A skipped joint keeps the local transform it had.
            continue;
        }
        Pose previous;
        // When the previous clip has no motion for this joint, the current clip's pose is used at
        // full weight even in mid-fade.
        if (blending && ClipPose(*lastClip, j, lastClipLastFrameIndex, lastClipCurrFrameIndex, lastClipFactor, previous)) {
            pose = {Lerp(previous.position, pose.position, c), Nlerp(previous.rotation, pose.rotation, c),
                    Lerp(previous.scale, pose.scale, c)};
        }
        joint->SetLocalPosition(pose.position);
        joint->SetLocalRotation(pose.rotation);
        joint->SetLocalScale(pose.scale);
    }
}

Engine::Quaternion Utility::Nlerp(const Engine::Quaternion& from, const Engine::Quaternion& to, float t) {
    Engine::Quaternion target = to;
    // A quaternion and its negative are the same rotation, and a negative dot product means the
    // blend would go the long way round. For (0,0,0,1) and (0,0,0,-1), skipping the flip would
    // give a zero quaternion at t = 0.5.
    if (Engine::Quaternion::Dot(from, to) < 0) target = {-to.x, -to.y, -to.z, -to.w};
    const Engine::Quaternion r{from.x + t * (target.x - from.x), from.y + t * (target.y - from.y),
                               from.z + t * (target.z - from.z), from.w + t * (target.w - from.w)};
    // Blending component by component shortens the result: halfway between two rotations 90
    // degrees apart the length is about 0.92, so it must be scaled back to 1.
    return r.Normalized();
}

}  // namespace Framework::GPUSkinning::Rendering
