/*
 * Counts one timer forward and runs its callback. Create overwrites the state of a pooled record,
 * then its TimersGroup calls Check once per unpaused tick until Check returns true.
 */
#include "framework/timer/TimerInfo.h"

#include "framework/log/Log.h"
#include "framework/reference/ReferencePool.h"

namespace Framework {

TimerInfo* TimerInfo::Create(int id, bool byFrame, float delay, int repeatTimes, float repeatInterval,
                             TimerCallback callback) {
    TimerInfo* info = ReferencePool::Acquire<TimerInfo>();
    info->mId = id;
    info->mByFrame = byFrame;
    info->mDelay = delay;
    info->mRepeatForever = repeatTimes == -1;
    info->mRepeatTimes = repeatTimes;
    info->mRepeatInterval = repeatInterval;
    info->mCallback = std::move(callback);
    info->mTriggerTimes = 0;
    info->mTimer = 0;
    info->mFirst = true;
    return info;
}

bool TimerInfo::Check(float elapseSeconds) {
    mTimer += mByFrame ? 1.0f : elapseSeconds * 1000.0f;
    const float threshold = mFirst ? mDelay : mRepeatInterval;
    if (mTimer < threshold) return false;
    // Subtracting keeps the overshoot, so firings do not drift: with delay 600, interval 400 and
    // ticks of 250 ms, the third tick reaches 750, fires and carries 150, and the fourth reaches
    // 400 and fires again.
    mTimer -= threshold;
    mFirst = false;
    if (mCallback) {
        try {
            mCallback();
        } catch (const std::exception& e) {
            Log::Exception(e);
            return false;
        }
    }
    ++mTriggerTimes;
    return !mRepeatForever && mTriggerTimes >= mRepeatTimes;
}

void TimerInfo::Clear() {
    mId = 0;
    mByFrame = false;
    mDelay = 0;
    mRepeatForever = false;
    mRepeatTimes = 0;
    mRepeatInterval = 0;
    mCallback = nullptr;
    mTriggerTimes = 0;
    mTimer = 0;
}

}  // namespace Framework
