/*
 * Carries its own copy of a pooled object's name, spawn count and last use time, so it stays
 * readable after the pool changes or drops that object.
 */
#pragma once

#include <chrono>
#include <string>
#include <utility>

namespace Framework::ObjectPool {

// A snapshot of one pooled object, for inspection.
class ObjectInfo {
public:
    using TimePoint = std::chrono::system_clock::time_point;

    ObjectInfo(std::string name, int spawnCount, TimePoint lastUseTime)
        : mName(std::move(name)), mSpawnCount(spawnCount), mLastUseTime(lastUseTime) {}

    const std::string& Name() const noexcept { return mName; }
    int SpawnCount() const noexcept { return mSpawnCount; }
    TimePoint LastUseTime() const noexcept { return mLastUseTime; }

private:
    std::string mName;
    // Above zero while in use; above one only where several spawns are allowed.
    int mSpawnCount;
    TimePoint mLastUseTime;
};

}  // namespace Framework::ObjectPool
