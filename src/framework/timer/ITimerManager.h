#pragma once

#include "framework/timer/FrameSpan.h"
#include "framework/timer/TimeSpan.h"
#include "framework/timer/TimerInfo.h"
#include "framework/base/Dictionary.h"

#include <string_view>

namespace Framework {

// Delayed and repeating callbacks on the main thread, addressed by id. A new
// timer goes live, and a removed one goes, at the next tick of its group, so
// callbacks may create and remove timers freely.
class ITimerManager {
public:
    static constexpr std::string_view FullName = "Framework.ITimerManager";
    // The id of no timer; never handed out.
    static constexpr int InValidId = -1;

    virtual ~ITimerManager() = default;

    // Live timers of all groups (pending ones not counted).
    virtual int Count() const = 0;
    // Adds every live timer under its id; an id already there raises.
    virtual void GetTimers(Dictionary<int, TimerInfo*>& toWrite) const = 0;
    virtual bool Paused() const = 0;
    virtual void SetPaused(bool value) = 0;
    // One firing after `delay` milliseconds of scaled time, in the update group.
    virtual int CreateTimeout(TimerCallback callback, float delay) = 0;
    // One firing after `frame` ticks, in the update group.
    virtual int CreateFrameTimeout(TimerCallback callback, int frame) = 0;
    // The span goes back to the reference pool once the timer is made.
    virtual int CreateTimer(TimerCallback callback, TimeSpan* timeSpan) = 0;
    virtual int CreateTimer(TimerCallback callback, FrameSpan* frameSpan) = 0;
    virtual void RemoveTimer(int id) = 0;
    virtual bool Has(int id) const = 0;
    virtual int FrameCount() const = 0;
    virtual float ElapseSeconds() const = 0;
    virtual float RealElapseSeconds() const = 0;
};

}  // namespace Framework
