#pragma once

#include "framework/collections/views/StackOnlyReadOnlyDictionary.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/entities/JobHandle.h"
#include "platform/entities/TransformAccess.h"
#include "render/billboard/FacingCameraData.h"

#include <cstdint>
#include <optional>

namespace EngineFramework {

// Turns tracked scene objects (markers, labels, icons) to face the camera
// and scales them with the camera's size, either as a parallel job over
// their transforms or computed on a worker and written here. At most one
// job is pending: every entry point completes the previous one first.
// Main thread only.
class FacingCameraTransformJobHost {
public:
    using TrackingMap = Framework::Extensions::Collections::StackOnlyReadOnlyDictionary<std::int32_t, FacingCameraData>;

    // Schedules the job over the tracked transforms and returns while it
    // runs; touching one of them on the main thread completes it.
    static void BuildAndRun(const Engine::Quaternion& cameraRotation, const TrackingMap& trackingTransMap, float size,
                            bool checkValidObject);
    // The same; with finishedNow, returns once the transforms are posed.
    static void BuildAndRun(const Engine::Quaternion& cameraRotation, const TrackingMap& trackingTransMap, float size,
                            bool checkValidObject, bool finishedNow);
    // Computes the scales on a worker, then poses every tracked object
    // that is still there on the calling thread.
    static void BuildAndRunSetInMainThread(const Engine::Quaternion& cameraRotation,
                                           const TrackingMap& trackingTransMap, float size);
    // Completes the pending job and lets go of its transform list.
    static void StopAndClear();

    // (value - a) / (b - a), or 0 when a and b are (nearly) equal.
    static float InverseLerp(float a, float b, float value) noexcept;

    // The pending job (empty when none) and the last job's transform list.
    static const Engine::Entities::JobHandle& LastJob() noexcept { return _lastJob; }
    static bool HasTransformAccessArray() noexcept { return _lastTransformAccessArray.has_value(); }

private:
    static void CompleteLastJob();
    // Completes the pending job when the program exits.
    static void CompleteAtExit();

    static inline Engine::Entities::JobHandle _lastJob;
    static inline std::optional<Engine::Entities::TransformAccessArray> _lastTransformAccessArray;
};

}  // namespace EngineFramework
