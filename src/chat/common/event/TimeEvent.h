#pragma once

#include <cstdint>
#include <functional>

namespace Lumenbay::Chat::Common::Event {

struct TimeEventHandle {
    std::int16_t flag = -1;

    // The handle of no event.
    static constexpr TimeEventHandle DefaultTimeHandle() noexcept { return TimeEventHandle{-1}; }
    // The next flag of a 16-bit counter that wraps; -1 and flags of events
    // still listed are skipped.
    static TimeEventHandle CreateHandle();

    bool Equals(const TimeEventHandle& other) const noexcept { return flag == other.flag; }
    friend bool operator==(const TimeEventHandle&, const TimeEventHandle&) = default;
};

struct TimeEvent {
    std::function<void()> action;
    TimeEventHandle handle;
    float leftTime = 0;  // seconds
};

// Delayed actions counted down by scaled frame time. Nothing calls Update
// but the game's own per-frame code. Main thread only.
class TimeEventManager {
public:
    static TimeEventHandle RegisterTimeEvent(float delayTime, std::function<void()> action);
    // The first listed event with that handle; an unknown handle is ignored.
    static void RemoveTimeEvent(TimeEventHandle handle);
    // Counts every event down by the last frame's time, last registered
    // first, and runs and drops those below zero. Walks the list as it was
    // when the call began.
    static void Update();

    static bool IsListed(TimeEventHandle handle);
    // Empties the list and restarts the handle counter (tests).
    static void Reset();
};

}  // namespace Lumenbay::Chat::Common::Event
