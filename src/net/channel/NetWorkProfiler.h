#pragma once

#include <atomic>
#include <cstdint>

namespace Framework::Net {

// Hooks for a profiler. The counters feed nothing here; only the time
// scopes keep their pairing: made without `keep` they restart their
// stopwatch, and ending them stops it.
class NetWorkProfiler {
public:
    static void CountSendPackageSize(std::int64_t) {}
    static void CountReceivePackageSize(std::int64_t) {}
    static void SetReceiveBufferSize(std::int64_t) {}
    static void SetSendBufferSize(std::int64_t) {}
    static void SampleTime() {}

    // Safe to use from the channels' worker threads.
    class Stopwatch {
    public:
        void Restart() noexcept;
        void Stop() noexcept;
        bool IsRunning() const noexcept { return mRunning.load(std::memory_order_acquire); }
        // Time measured up to the last stop, or up to now while running.
        std::int64_t ElapsedNanoseconds() const noexcept;

    private:
        std::atomic<std::int64_t> mStart{0};
        std::atomic<std::int64_t> mElapsed{0};
        std::atomic<bool> mRunning{false};
    };

    class SendEncodeTimeScope {
    public:
        explicit SendEncodeTimeScope(bool keep);
        ~SendEncodeTimeScope();
        SendEncodeTimeScope(const SendEncodeTimeScope&) = delete;
        SendEncodeTimeScope& operator=(const SendEncodeTimeScope&) = delete;
    };

    class ReceiveDecodeTimeScope {
    public:
        explicit ReceiveDecodeTimeScope(bool keep);
        ~ReceiveDecodeTimeScope();
        ReceiveDecodeTimeScope(const ReceiveDecodeTimeScope&) = delete;
        ReceiveDecodeTimeScope& operator=(const ReceiveDecodeTimeScope&) = delete;
    };

    static Stopwatch& SendStopwatch() noexcept;
    static Stopwatch& ReceiveStopwatch() noexcept;
};

}  // namespace Framework::Net
