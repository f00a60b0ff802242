/*
 * Keeps the current clock and its change listener in two process-wide atomics, so both can be read
 * and replaced without a lock.
 */
#include "framework/base/Clock.h"

namespace Framework {

namespace {
std::atomic<Clock*> gCurrent{nullptr};
std::atomic<Clock::ChangeListener> gListener{nullptr};
}  // namespace

Clock& Clock::System() noexcept {
    static SystemClock clock;
    return clock;
}

Clock& Clock::Current() noexcept {
    Clock* clock = gCurrent.load(std::memory_order_acquire);
    return clock ? *clock : System();
}

void Clock::SetCurrent(Clock* clock) noexcept {
    // Null stands for the system clock, which Current falls back to; installing the system clock
    // itself therefore also stores null.
    gCurrent.store(clock == &System() ? nullptr : clock, std::memory_order_release);
    // Comes after the store, so a listener that calls Current does not get the replaced clock.
    NotifyChanged();
}

void Clock::SetChangeListener(ChangeListener listener) noexcept { gListener.store(listener, std::memory_order_release); }

void Clock::NotifyChanged() noexcept {
    if (auto listener = gListener.load(std::memory_order_acquire)) listener();
}

std::int64_t SystemClock::MonotonicNanoseconds() const {
    // The steady clock does not jump when the wall time is adjusted.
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
