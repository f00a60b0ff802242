#pragma once

#include "framework/base/Object.h"
#include "platform/engine/asset/Texture2D.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector3.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The baked animation asset: per clip the root motion of every frame and the
// local transforms of the exposed joints, per renderer the transform texture
// the vertex shader samples.
namespace Framework::GPUSkinning::Data {

enum class WrapMode : std::int32_t { Once = 0, Loop = 1 };
enum class Quality : std::int32_t { High = 0, Medium = 1, Low = 2 };
enum class CullingMode : std::int32_t { AlwaysAnimate = 0, CullUpdateTransforms = 1, CullCompletely = 2 };

struct JointTransform {
    Engine::Vector3 position;
    Engine::Quaternion rotation;
    Engine::Vector3 scale = Engine::Vector3::One();
};

struct JointMotion {
    std::vector<JointTransform> transforms;  // by frame index
};

struct SkinningAnimationFrame {
    Engine::Vector3 rootPositionVelocity;  // per second, along the owner's own axes
    Engine::Vector3 rootRotationVelocity;  // Euler degrees per second about x, y, z
};

struct SkinningAnimationClip {
    std::string name;
    float length = 0;
    float fps = 0;
    WrapMode wrapMode = WrapMode::Once;
    std::vector<SkinningAnimationFrame> frames;
    std::vector<JointMotion> jointMotions;  // one per exposed joint
    bool applyRootMotion = false;
    std::int32_t pixelSegmentation = 0;  // texel offset of the clip in the transform texture
};

struct SkinningAnimationState {
    std::string stateName;
    std::int32_t clipIndex = 0;
};

struct SkinningAnimationTexture {
    std::shared_ptr<const Engine::Texture2D> texture;
    std::int32_t textureWidth = 0;
    std::int32_t textureHeight = 0;
};

// Read once by SkinningAnimationReader, which checks it, and shared read-only
// afterwards: every clip has frames, every joint motion one transform per
// frame, fps and length above 0 and every state names a clip.
class SkinningAnimation : public Framework::Object {
public:
    std::int32_t boneCount = 0;
    std::vector<SkinningAnimationClip> clips;
    std::vector<SkinningAnimationState> states;
    std::vector<SkinningAnimationTexture> textures;  // renderer i uses element i
};

}  // namespace Framework::GPUSkinning::Data
