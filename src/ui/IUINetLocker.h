#pragma once

#include "framework/base/Type.h"

#include <any>
#include <functional>
#include <optional>

namespace Framework::UI {

// Input locks while the game waits for the network: a full-screen one with
// a time-out, and locks on single UI rectangles (or arrays of them).
class IUINetLocker {
public:
    virtual ~IUINetLocker() = default;

    virtual bool AddFullScreenLock(float timeout, std::function<void()> timeOutCallBack) = 0;
    virtual void RemoveFullScreenLock() = 0;
    // localParam: the anchor of the full-screen indicator, when given.
    virtual bool LockTarget(const Type& targetType, std::any target, std::any localParam) = 0;
    virtual void UnlockTarget(const Type& targetType, std::any target) = 0;

    template <class T>
    bool LockTarget(T target) {
        return LockTarget(TypeOf<T>(), std::any(std::move(target)), std::any());
    }
    template <class T, class TP>
    bool LockTarget(T target, std::optional<TP> localParam) {
        return LockTarget(TypeOf<T>(), std::any(std::move(target)),
                          localParam ? std::any(*localParam) : std::any());
    }
    template <class T>
    void UnlockTarget(T target) {
        UnlockTarget(TypeOf<T>(), std::any(std::move(target)));
    }
};

}  // namespace Framework::UI
