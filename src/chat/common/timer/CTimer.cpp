/*
 * Stores a start time per key and reports the monotonic milliseconds since then.
 */
#include "chat/common/timer/CTimer.h"

#include "framework/base/Clock.h"

namespace Lumenbay::Chat::Common::Timer {

namespace {
std::int64_t Now() { return Framework::Clock::Current().MonotonicMilliseconds(); }
}  // namespace

bool CTimer::Start(const std::optional<Key>& key) {
    if (!key) return false;
    // Starting a running key again replaces its start: started at 1000 and again at 1600, a Get at
    // 2000 gives 400.
    mTimers[*key] = Now();
    return true;
}

std::int64_t CTimer::Get(const std::optional<Key>& key) const {
    if (!key) return -1;
    auto it = mTimers.find(*key);
    return it == mTimers.end() ? -1 : Now() - it->second;
}

std::int64_t CTimer::Stop(const std::optional<Key>& key) {
    // Read before the erase, which would turn the answer into -1.
    const std::int64_t elapsed = Get(key);
    if (key) mTimers.erase(*key);
    return elapsed;
}

}  // namespace Lumenbay::Chat::Common::Timer
