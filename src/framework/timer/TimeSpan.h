#pragma once

#include "framework/timer/TimerGroup.h"
#include "framework/base/Reference.h"

namespace Framework {

// What CreateTimer makes a time-based timer from: firings (LOOP for
// forever), interval and delay in milliseconds, and the group. A pooled
// record that the timer manager releases once it made the timer.
class TimeSpan final : public IReference {
public:
    static constexpr int LOOP = -1;

    // A delay of 0 or less is stored as 0; NaN is kept, for the timer
    // manager to refuse.
    static TimeSpan* Create(int times, float interval, float delay, Framework::TimerGroup timerGroup);

    int Times() const noexcept { return mTimes; }
    float Interval() const noexcept { return mInterval; }
    float Delay() const noexcept { return mDelay; }
    Framework::TimerGroup TimerGroup() const noexcept { return mTimerGroup; }

    void Clear() override;

private:
    int mTimes = LOOP;
    float mInterval = 0;
    float mDelay = 0;
    Framework::TimerGroup mTimerGroup = Framework::TimerGroup::Update;
};

}  // namespace Framework
