#pragma once

#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector3.h"
#include "render/gpuskin/SkinningAnimation.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

// The asset in the form the entity systems read: texts replaced by hashes,
// rotation velocities in radians, one read-only copy shared by every entity
// of the asset.
namespace Framework::GPUSkinning::ECS {

struct FrameBlob {
    Engine::Vector3 RootPositionVelocity;
    Engine::Vector3 RootRotationVelocity;  // radians per second
};

struct JointTransformBlob {
    Engine::Vector3 Position;
    Engine::Quaternion Rotation;
    Engine::Vector3 Scale;
};

struct JointMotionBlob {
    std::vector<JointTransformBlob> Transforms;  // by frame index
};

struct SkinningAnimationClipBlob {
    std::uint32_t NameHash = 0;
    float Length = 0;
    float FPS = 0;
    std::int32_t WrapMode = 0;  // Data::WrapMode values
    bool ApplyRootMotion = false;
    std::int32_t PixelSegmentation = 0;
    std::vector<FrameBlob> Frames;
    std::vector<JointMotionBlob> JointMotions;
};

struct SkinningAnimationStateBlob {
    std::uint32_t StateNameHash = 0;
    std::int32_t ClipIndex = 0;
};

struct SkinningAnimationBlob {
    std::vector<SkinningAnimationClipBlob> Clips;
    std::vector<SkinningAnimationStateBlob> States;

    // The blob of a checked asset, shared read-only.
    static std::shared_ptr<const SkinningAnimationBlob> Build(const Data::SkinningAnimation& asset);
};

// FNV-1a, 32 bits, over the UTF-8 bytes of a name.
constexpr std::uint32_t NameHash(std::string_view name) {
    std::uint32_t hash = 2166136261u;
    for (const char c : name) {
        hash ^= static_cast<std::uint8_t>(c);
        hash *= 16777619u;
    }
    return hash;
}

}  // namespace Framework::GPUSkinning::ECS
