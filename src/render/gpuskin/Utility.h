#pragma once

#include "platform/engine/asset/Material.h"
#include "platform/engine/asset/MaterialPropertyBlock.h"
#include "platform/engine/object/EngineObject.h"
#include "platform/engine/object/Transform.h"
#include "render/gpuskin/SkinningAnimation.h"

#include <cstdint>
#include <span>

namespace Framework::GPUSkinning::Rendering {

// The rules both front-ends share: which frames a time samples, how a clip's
// time advances, when a cross-fade blends, and what the shaders are handed.
// A clip is passed by pointer; none stands for "no clip".
class Utility {
public:
    using Clip = Data::SkinningAnimationClip;

    // HIGH and LOW at High, MEDIUM and LOW at Medium, LOW alone otherwise;
    // the shaders expect LOW to stay on. None is ignored.
    static void UpdateKeyword(Engine::Material* material, Data::Quality quality);

    // Both clips present, duration above 0 and progress not past it.
    static bool IsCrossFadeBlending(const Clip* lastAnimationClip, const Clip* currAnimationClip,
                                    float crossFadeDuration, float crossFadeProgress);
    // progress / duration in 0..1; 1 for a fade without length.
    static float CrossFadeBlendFactor(float crossFadeProgress, float crossFadeDuration);
    // normalizedTime clamped to 0..1 times the clip's length; 0 without a clip.
    static float NormalizeTimeToClipTime(const Clip* animationClip, float normalizedTime);

    // The two frames a time falls between and the weight of the second:
    // 0, 0, 0 without a clip; the last frame twice with weight 1 from the
    // length on. Indices are clamped to the frame table before they become
    // integers, so any time, NaN included, gives indices inside it.
    static void GetFrameData(const Clip* clip, float time, std::int32_t& lastFrameIndex,
                             std::int32_t& currFrameIndex, float& factor);
    static void GetFrameData(float fps, float length, std::int32_t frameCount, float time,
                             std::int32_t& lastFrameIndex, std::int32_t& currFrameIndex, float& factor);
    // Once holds at the length, Loop wraps with the sign of the time (fmod);
    // any other mode keeps the time.
    static float AdvanceTime(Data::WrapMode wrapMode, float length, float time, float timeDelta);

    // Writes the current clip's frame data and the cross-fade vector, and
    // the previous clip's frame data only while blending.
    static void UpdatePlayingData(Engine::MaterialPropertyBlock& propertyBlock, const Clip* lastAnimationClip,
                                  std::int32_t lastClipLastFrameIndex, std::int32_t lastClipCurrFrameIndex,
                                  float lastClipFactor, const Clip* currAnimationClip,
                                  std::int32_t currClipLastFrameIndex, std::int32_t currClipCurrFrameIndex,
                                  float currClipFactor, float crossFadeDuration, float crossFadeProgress);

    // Poses joint j from jointMotions[j] of the clips, blending the previous
    // clip's pose in while the fade blends. Joints that are gone or have no
    // motion in a clip are skipped.
    static void UpdateJoints(std::span<const Engine::WeakRef<Engine::Transform>> joints, const Clip* lastClip,
                             std::int32_t lastClipLastFrameIndex, std::int32_t lastClipCurrFrameIndex,
                             float lastClipFactor, const Clip* currClip, std::int32_t currClipLastFrameIndex,
                             std::int32_t currClipCurrFrameIndex, float currClipFactor, float crossFadeProgress,
                             float crossFadeDuration);

    // Normalised linear interpolation, taking the shorter way round; the
    // factor is used as given.
    static Engine::Quaternion Nlerp(const Engine::Quaternion& from, const Engine::Quaternion& to, float t);
};

}  // namespace Framework::GPUSkinning::Rendering
