#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace Framework {

// The process's source of time. Every clock reading in the core goes through
// Clock::Current(), so tests can run on fake time.
class Clock {
public:
    virtual ~Clock() = default;

    // Monotonic time in nanoseconds from an arbitrary origin.
    virtual std::int64_t MonotonicNanoseconds() const = 0;
    // Wall clock as Unix milliseconds (UTC).
    virtual std::int64_t UnixMilliseconds() const = 0;

    std::int64_t MonotonicMilliseconds() const { return MonotonicNanoseconds() / 1'000'000; }

    static Clock& Current() noexcept;
    // Installs `clock` (none restores the system clock). The clock must
    // outlive its installation.
    static void SetCurrent(Clock* clock) noexcept;
    static Clock& System() noexcept;

    // Called, on the changing thread, whenever the current clock is replaced
    // or a manual clock is moved, so that a thread sleeping until a time on
    // the process clock can wake and look again. One listener; it must
    // outlive the process and take no lock the changer may hold.
    using ChangeListener = void (*)() noexcept;
    static void SetChangeListener(ChangeListener listener) noexcept;
    static void NotifyChanged() noexcept;
};

class SystemClock final : public Clock {
public:
    std::int64_t MonotonicNanoseconds() const override;
    std::int64_t UnixMilliseconds() const override;
};

// A clock that moves only when told; safe to read from any thread.
class ManualClock final : public Clock {
public:
    explicit ManualClock(std::int64_t unixMilliseconds = 1'700'000'000'000) : mUnixMs(unixMilliseconds) {}

    std::int64_t MonotonicNanoseconds() const override { return mMonoNs.load(); }
    std::int64_t UnixMilliseconds() const override { return mUnixMs.load(); }

    // Moves both readings forward.
    void Advance(std::chrono::nanoseconds by) {
        mMonoNs += by.count();
        mUnixMs += std::chrono::duration_cast<std::chrono::milliseconds>(by).count();
        NotifyChanged();
    }
    void SetUnixMilliseconds(std::int64_t value) {
        mUnixMs = value;
        NotifyChanged();
    }

private:
    std::atomic<std::int64_t> mMonoNs{0};
    std::atomic<std::int64_t> mUnixMs;
};

// Installs a clock for the lifetime of the guard (tests).
class ScopedClock {
public:
    explicit ScopedClock(Clock& clock) : mPrevious(&Clock::Current()) { Clock::SetCurrent(&clock); }
    ~ScopedClock() { Clock::SetCurrent(mPrevious); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    Clock* mPrevious;
};

}  // namespace Framework
