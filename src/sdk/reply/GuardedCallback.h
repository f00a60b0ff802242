#pragma once

#include <mutex>
#include <utility>

namespace EngineSdkConverter::SDK {

// A callback that one thread sets while others call it: each reader takes a
// copy under the lock and calls that, so a change never meets a running call.
template <class F>
class GuardedCallback {
public:
    GuardedCallback() = default;
    GuardedCallback(const GuardedCallback&) = delete;
    GuardedCallback& operator=(const GuardedCallback&) = delete;

    // None clears it. The old callback is released outside the lock.
    GuardedCallback& operator=(F callback) {
        {
            std::lock_guard lock(mMutex);
            std::swap(mCallback, callback);
        }
        return *this;
    }

    // A copy; empty when unset.
    F Get() const {
        std::lock_guard lock(mMutex);
        return mCallback;
    }

private:
    mutable std::mutex mMutex;
    F mCallback;
};

}  // namespace EngineSdkConverter::SDK
