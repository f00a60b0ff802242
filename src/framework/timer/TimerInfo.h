#pragma once

#include "framework/base/Reference.h"

#include <cstdint>
#include <functional>

namespace Framework {

using TimerCallback = std::function<void()>;

// One timer: fires first after Delay, then every RepeatInterval, in
// milliseconds of scaled time or in ticks when ByFrame. A pooled record.
class TimerInfo final : public IReference {
public:
    static TimerInfo* Create(int id, bool byFrame, float delay, int repeatTimes, float repeatInterval,
                             TimerCallback callback);

    int Id() const noexcept { return mId; }
    bool ByFrame() const noexcept { return mByFrame; }
    float Delay() const noexcept { return mDelay; }
    bool RepeatForever() const noexcept { return mRepeatForever; }
    int RepeatTimes() const noexcept { return mRepeatTimes; }
    float RepeatInterval() const noexcept { return mRepeatInterval; }
    const TimerCallback& Callback() const noexcept { return mCallback; }
    int TriggerTimes() const noexcept { return mTriggerTimes; }

    // Advances by one tick and fires at most once; true when the timer has
    // fired its last time. A callback that throws is logged and the firing
    // does not count.
    bool Check(float elapseSeconds);

    void Clear() override;

private:
    std::int32_t mId = 0;
    bool mByFrame = false;
    float mDelay = 0;
    bool mRepeatForever = false;
    std::int32_t mRepeatTimes = 0;
    float mRepeatInterval = 0;
    TimerCallback mCallback;
    std::int32_t mTriggerTimes = 0;
    float mTimer = 0;
    bool mFirst = true;
};

}  // namespace Framework
