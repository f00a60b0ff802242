/*
 * Takes a record from the reference pool, overwrites each field and later resets them; values are
 * stored unchecked, because TimerManager::Create tests them when the timer is made.
 */
#include "framework/timer/FrameSpan.h"

#include "framework/reference/ReferencePool.h"

namespace Framework {

FrameSpan* FrameSpan::Create(int times, int interval, std::uint32_t delay, Framework::TimerGroup timerGroup) {
    FrameSpan* span = ReferencePool::Acquire<FrameSpan>();
    span->mTimes = times;
    span->mInterval = interval;
    span->mDelay = delay;
    span->mTimerGroup = timerGroup;
    return span;
}

void FrameSpan::Clear() {
    mTimes = LOOP;
    mInterval = 0;
    mDelay = 0;
    mTimerGroup = Framework::TimerGroup::Update;
}

}  // namespace Framework
