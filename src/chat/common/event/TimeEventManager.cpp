/*
 * Runs delayed actions from a flat list that Update counts down. Registering takes a free 16-bit
 * handle and appends the event, which leaves the list when its time runs out or RemoveTimeEvent
 * finds its handle. All of this shares one static State without a lock.
 */
#include "chat/common/event/TimeEvent.h"

#include "framework/base/Exceptions.h"
#include "platform/engine/Time.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace Lumenbay::Chat::Common::Event {

namespace {

struct State {
    std::vector<std::shared_ptr<TimeEvent>> timeEvents;
    std::int16_t index = 0;
};

State& Current() {
    static State state;
    return state;
}

}  // namespace

TimeEventHandle TimeEventHandle::CreateHandle() {
    State& state = Current();
    // 65536 tries cover every 16-bit value once, so running out means that no handle is free.
    for (int tries = 0; tries < 0x10000; ++tries) {
        // The counter wraps through unsigned arithmetic: 32767 is followed by -32768, and -2 by
        // -1, which is skipped for 0.
        state.index = static_cast<std::int16_t>(static_cast<std::uint16_t>(state.index) + 1u);
        const TimeEventHandle handle{state.index};
        if (handle != DefaultTimeHandle() && !TimeEventManager::IsListed(handle)) return handle;
    }
    throw Framework::InvalidOperationException("Every time event handle is in use.");
}

TimeEventHandle TimeEventManager::RegisterTimeEvent(float delayTime, std::function<void()> action) {
    const TimeEventHandle handle = TimeEventHandle::CreateHandle();
    Current().timeEvents.push_back(std::make_shared<TimeEvent>(TimeEvent{std::move(action), handle, delayTime}));
    return handle;
}

void TimeEventManager::RemoveTimeEvent(TimeEventHandle handle) {
    auto& events = Current().timeEvents;
    auto it = std::find_if(events.begin(), events.end(), [&](const auto& e) { return e->handle == handle; });
    if (it != events.end()) events.erase(it);
}

void TimeEventManager::Update() {
    const float delta = Engine::Time::DeltaTime();
    // The copied pointers keep each event alive even if an action removes it; such an event still
    // counts down, and may run, in this pass.
    const auto snapshot = Current().timeEvents;
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
        TimeEvent& event = **it;
        event.leftTime -= delta;
        // With a delay of 0.5 and frames of 0.25 the time goes 0.25, 0, -0.25, so the action runs
        // on the third update.
        if (event.leftTime >= 0) continue;
        if (event.action) event.action();
        // Searched afresh because the action may have changed the list or removed this very event.
        auto& events = Current().timeEvents;
        auto listed = std::find(events.begin(), events.end(), *it);
        if (listed != events.end()) events.erase(listed);
    }
}

bool TimeEventManager::IsListed(TimeEventHandle handle) {
    const auto& events = Current().timeEvents;
    return std::any_of(events.begin(), events.end(), [&](const auto& e) { return e->handle == handle; });
}

void TimeEventManager::Reset() { Current() = State(); }

}  // namespace Lumenbay::Chat::Common::Event
