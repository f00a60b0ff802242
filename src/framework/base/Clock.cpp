#include "framework/base/Clock.h"

namespace Framework {

namespace {
std::atomic<Clock*> gCurrent{nullptr};
}

Clock& Clock::System() noexcept {
    static SystemClock clock;
    return clock;
}

Clock& Clock::Current() noexcept {
    Clock* clock = gCurrent.load(std::memory_order_acquire);
    return clock ? *clock : System();
}

void Clock::SetCurrent(Clock* clock) noexcept {
    gCurrent.store(clock == &System() ? nullptr : clock, std::memory_order_release);
}

std::int64_t SystemClock::MonotonicNanoseconds() const {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::int64_t SystemClock::UnixMilliseconds() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace Framework
