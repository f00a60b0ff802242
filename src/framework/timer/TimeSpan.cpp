/*
 * Fills and resets the pooled record that TimerManager::CreateTimer reads for a millisecond timer.
 */
#include "framework/timer/TimeSpan.h"

#include "framework/reference/ReferencePool.h"

namespace Framework {

TimeSpan* TimeSpan::Create(int times, float interval, float delay, Framework::TimerGroup timerGroup) {
    TimeSpan* span = ReferencePool::Acquire<TimeSpan>();
    span->mTimes = times;
    span->mInterval = interval;
    // NaN compares false and so passes through; -5 becomes 0.
    span->mDelay = delay <= 0 ? 0 : delay;
    span->mTimerGroup = timerGroup;
    return span;
}

void TimeSpan::Clear() {
    mTimes = LOOP;
    mInterval = 0;
    mDelay = 0;
    mTimerGroup = Framework::TimerGroup::Update;
}

}  // namespace Framework
