/*
 * Holds the scale rule for camera-facing objects and the two jobs that apply it: one writes
 * rotation and scale straight to the transforms, the other only rewrites a span of scales for its
 * caller.
 */
#include "render/billboard/FacingCameraJobs.h"

#include "render/billboard/FacingCameraTransformJobHost.h"

namespace EngineFramework {

Engine::Vector3 FacingCameraScale(const Engine::Vector4& scaleRange, const Engine::Vector2& minMaxSize, bool keepShow,
                                  float size, const Engine::Vector3& current) noexcept {
    // For sizes (10, 20) and x scales 1 to 2, size 15 gives t = 0.5 and x = 1.5; size 5 with
    // keepShow gives t = -0.5 and x = 0.5.
    const float t = FacingCameraTransformJobHost::InverseLerp(minMaxSize.x, minMaxSize.y, size);
    if (t > 1 || (t < 0 && !keepShow)) return {0, 0, current.z};
    return {scaleRange.x + (scaleRange.z - scaleRange.x) * t, scaleRange.y + (scaleRange.w - scaleRange.y) * t,
            current.z};
}

void FacingCameraTransformJob::Execute(int index, const Engine::Entities::TransformAccess& transform) const {
    if (!transform.IsValid()) return;
    const auto i = static_cast<std::size_t>(index);
    if (CheckValidObject && !transform.NamesLiveObject(InstanceId[i])) return;
    transform.SetRotation(TargetRotation);
    transform.SetLocalScale(FacingCameraScale(ScaleRange[i], MinMaxSize[i], KeepShow[i], Size, transform.LocalScale()));
}

void FacingCameraCalculateJob::Execute() {
    for (std::size_t i = 0; i < LocalScale.size(); ++i) {
        LocalScale[i] = FacingCameraScale(ScaleRange[i], MinMaxSize[i], KeepShow[i], Size, LocalScale[i]);
    }
}

}  // namespace EngineFramework
