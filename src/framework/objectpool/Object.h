#pragma once

#include "framework/reference/ReferencePool.h"
#include "framework/base/Clock.h"
#include "framework/base/Exceptions.h"
#include "framework/base/Reference.h"

#include <chrono>
#include <concepts>
#include <functional>
#include <string>
#include <utility>

namespace Framework::ObjectPool {

// What a pool can hold: a value with an empty state that stands for none
// (T{}), compared and hashed by identity. Pointers and handles to objects
// someone else owns qualify, and so do shared pointers the pool co-owns.
template <class T>
concept PoolTarget = std::copyable<T> && std::default_initializable<T> && std::equality_comparable<T> &&
                     requires(const T& value) {
                         { std::hash<T>{}(value) } -> std::convertible_to<std::size_t>;
                     };

template <PoolTarget T>
bool IsNone(const T& value) {
    return value == T{};
}

// The pool's record of one object: how often it is handed out, when it was
// last used and whether collection must leave it alone. Pooled.
template <PoolTarget T>
class Object final : public IReference {
public:
    using TimePoint = std::chrono::system_clock::time_point;

    static Object* Create(std::string name, T obj, bool spawned) {
        if (IsNone(obj)) throw FrameworkException("Object is invalid.");
        auto* record = ReferencePool::Acquire<Object>();
        record->mName = std::move(name);
        record->mTarget = std::move(obj);
        record->mSpawnCount = 0;
        record->mIsLock = false;
        if (spawned) record->Spawn();
        return record;
    }

    const std::string& Name() const noexcept { return mName; }
    const T& Target() const noexcept { return mTarget; }
    TimePoint LastUseTime() const noexcept { return mLastUseTime; }
    bool IsInUse() const noexcept { return mSpawnCount > 0; }
    int SpawnCount() const noexcept { return mSpawnCount; }
    bool IsLock() const noexcept { return mIsLock; }
    void SetIsLock(bool value) noexcept { mIsLock = value; }

    const T& Spawn() {
        ++mSpawnCount;
        mLastUseTime = Now();
        return mTarget;
    }

    // An object that is not handed out stays as it is: a count below zero
    // would make it look free to collection while someone still uses it.
    void Unspawn() {
        if (mSpawnCount <= 0) throw FrameworkException("Object spawn count is less than 0.");
        --mSpawnCount;
        mLastUseTime = Now();
    }

    void Destroy() { ReferencePool::Release(this); }

    void Clear() override {
        mName.clear();
        mTarget = T{};
        mSpawnCount = 0;
        mLastUseTime = TimePoint{};
    }

private:
    static TimePoint Now() { return TimePoint(std::chrono::milliseconds(Clock::Current().UnixMilliseconds())); }

    std::string mName;
    T mTarget{};
    int mSpawnCount = 0;
    TimePoint mLastUseTime{};
    bool mIsLock = false;
};

}  // namespace Framework::ObjectPool
