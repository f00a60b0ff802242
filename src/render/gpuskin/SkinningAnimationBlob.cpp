#include "render/gpuskin/SkinningAnimationBlob.h"

#include <numbers>

namespace Framework::GPUSkinning::ECS {

// Copies the asset clip by clip and state by state into a form that holds no pointer back to it,
// so the asset may be released afterwards. Clips keep their order, which is what lets the states'
// clip indices be copied unchanged.
std::shared_ptr<const SkinningAnimationBlob> SkinningAnimationBlob::Build(const Data::SkinningAnimation& asset) {
    // The component player turns in degrees, the entity systems in radians;
    // converting here makes one asset turn alike in both.
    constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;
    auto blob = std::make_shared<SkinningAnimationBlob>();
    blob->Clips.reserve(asset.clips.size());
    for (const Data::SkinningAnimationClip& clip : asset.clips) {
        SkinningAnimationClipBlob out;
        // The text itself is dropped, so lookups must hash the wanted name with the same function.
        // Case matters, and two names with equal hashes can't be told apart.
        out.NameHash = NameHash(clip.name);
        out.Length = clip.length;
        out.FPS = clip.fps;
        out.WrapMode = static_cast<std::int32_t>(clip.wrapMode);
        out.ApplyRootMotion = clip.applyRootMotion;
        out.PixelSegmentation = clip.pixelSegmentation;
        out.Frames.reserve(clip.frames.size());
        for (const Data::SkinningAnimationFrame& frame : clip.frames) {
            // Position velocity is copied as it is. A turn of 90 degrees per second about y
            // becomes about 1.571 radians per second.
            out.Frames.push_back({frame.rootPositionVelocity, frame.rootRotationVelocity * kDegToRad});
        }
        out.JointMotions.reserve(clip.jointMotions.size());
        for (const Data::JointMotion& motion : clip.jointMotions) {
            JointMotionBlob joint;
            joint.Transforms.reserve(motion.transforms.size());
            for (const Data::JointTransform& t : motion.transforms) joint.Transforms.push_back({t.position, t.rotation, t.scale});
            out.JointMotions.push_back(std::move(joint));
        }
        blob->Clips.push_back(std::move(out));
    }
    blob->States.reserve(asset.states.size());
    for (const Data::SkinningAnimationState& state : asset.states) {
        blob->States.push_back({NameHash(state.stateName), state.clipIndex});
    }
    return blob;
}

}  // namespace Framework::GPUSkinning::ECS
