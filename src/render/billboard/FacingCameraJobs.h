#pragma once

#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector2.h"
#include "platform/engine/math/Vector3.h"
#include "platform/engine/math/Vector4.h"
#include "platform/entities/TransformAccess.h"

#include <cstdint>
#include <span>
#include <vector>

namespace EngineFramework {

// The x and y scale at camera size `size` for a band of (min, max) sizes,
// keeping z; x and y are 0 (hidden) above the band, and below it unless
// `keepShow`, which extrapolates.
Engine::Vector3 FacingCameraScale(const Engine::Vector4& scaleRange, const Engine::Vector2& minMaxSize, bool keepShow,
                                  float size, const Engine::Vector3& current) noexcept;

// Turns each listed transform to the camera and scales it; index i of every
// array belongs to entry i of the transform list.
struct FacingCameraTransformJob {
    std::vector<Engine::Vector4> ScaleRange;
    std::vector<Engine::Vector2> MinMaxSize;
    std::vector<std::int32_t> InstanceId;  // empty unless CheckValidObject
    std::vector<bool> KeepShow;
    Engine::Quaternion TargetRotation;
    float Size = 0;
    bool CheckValidObject = false;

    void Execute(int index, const Engine::Entities::TransformAccess& transform) const;
};

// Computes the new x and y of every local scale in place, leaving z.
struct FacingCameraCalculateJob {
    std::vector<Engine::Vector4> ScaleRange;
    std::span<Engine::Vector3> LocalScale;  // the caller's, read back after the job
    std::vector<Engine::Vector2> MinMaxSize;
    std::vector<bool> KeepShow;
    float Size = 0;

    void Execute();
};

}  // namespace EngineFramework
