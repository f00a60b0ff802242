#pragma once

#include "framework/timer/TimerGroup.h"
#include "framework/base/Reference.h"

#include <cstdint>

namespace Framework {

// What CreateTimer makes a tick-based timer from: firings (LOOP for
// forever), interval and delay in ticks, and the group. A pooled record that
// the timer manager releases once it made the timer.
class FrameSpan final : public IReference {
public:
    static constexpr int LOOP = -1;

    static FrameSpan* Create(int times, int interval, std::uint32_t delay, Framework::TimerGroup timerGroup);

    int Times() const noexcept { return mTimes; }
    int Interval() const noexcept { return mInterval; }
    std::uint32_t Delay() const noexcept { return mDelay; }
    Framework::TimerGroup TimerGroup() const noexcept { return mTimerGroup; }

    void Clear() override;

private:
    int mTimes = LOOP;
    int mInterval = 0;
    std::uint32_t mDelay = 0;
    Framework::TimerGroup mTimerGroup = Framework::TimerGroup::Update;
};

}  // namespace Framework
