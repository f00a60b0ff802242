#pragma once

#include "platform/engine/math/Vector4.h"

#include <cstdint>

namespace EngineFramework {

// How one tracked object scales with the camera's size: (x, y) of
// ScaleRange at MinCameraSize, (z, w) at MaxCameraSize; hidden outside that
// band, below it only unless KeepShow.
class FacingCameraData {
public:
    FacingCameraData() = default;
    FacingCameraData(const Engine::Vector4& scaleRange, std::int32_t minCameraSize, std::int32_t maxCameraSize,
                     bool keepShow) noexcept
        : mScaleRange(scaleRange), mMinCameraSize(minCameraSize), mMaxCameraSize(maxCameraSize), mKeepShow(keepShow) {}

    const Engine::Vector4& ScaleRange() const noexcept { return mScaleRange; }
    std::int32_t MinCameraSize() const noexcept { return mMinCameraSize; }
    std::int32_t MaxCameraSize() const noexcept { return mMaxCameraSize; }
    bool KeepShow() const noexcept { return mKeepShow; }

private:
    Engine::Vector4 mScaleRange;
    std::int32_t mMinCameraSize = 0;
    std::int32_t mMaxCameraSize = 0;
    bool mKeepShow = false;
};

}  // namespace EngineFramework
