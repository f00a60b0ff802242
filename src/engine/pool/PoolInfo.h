#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <utility>

namespace EngineFramework {

// The description of one pool of scene objects.
class PoolInfo {
public:
    PoolInfo(std::string name, std::string packageName, std::string assetName, std::int32_t capacity, bool preLoad,
             std::int32_t timeSlice = std::numeric_limits<std::int32_t>::max())
        : mName(std::move(name)),
          mPackageName(std::move(packageName)),
          mAssetName(std::move(assetName)),
          mCapacity(capacity),
          mPreLoad(preLoad),
          mTimeSlice(timeSlice) {}

    // The pool's name and its loader's key.
    const std::string& Name() const noexcept { return mName; }
    const std::string& PackageName() const noexcept { return mPackageName; }
    const std::string& AssetName() const noexcept { return mAssetName; }
    std::int32_t Capacity() const noexcept { return mCapacity; }
    bool PreLoad() const noexcept { return mPreLoad; }
    // Milliseconds of copies per frame while preloading.
    std::int32_t TimeSlice() const noexcept { return mTimeSlice; }

private:
    std::string mName;
    std::string mPackageName;
    std::string mAssetName;
    std::int32_t mCapacity;
    bool mPreLoad;
    std::int32_t mTimeSlice;
};

}  // namespace EngineFramework
