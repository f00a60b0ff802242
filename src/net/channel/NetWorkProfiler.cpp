/*
 * Measures the time spent encoding and decoding with two process-wide stopwatches, one for sending
 * and one for receiving. A scope object restarts its stopwatch on construction and stops it on
 * destruction.
 */
#include "net/channel/NetWorkProfiler.h"

#include "framework/base/Clock.h"

namespace Framework::Net {

void NetWorkProfiler::Stopwatch::Restart() noexcept {
    mElapsed.store(0, std::memory_order_relaxed);
    mStart.store(Clock::Current().MonotonicNanoseconds(), std::memory_order_relaxed);
    // Stored last with release order, so a thread that sees the stopwatch running also sees its
    // start time.
    mRunning.store(true, std::memory_order_release);
}

void NetWorkProfiler::Stopwatch::Stop() noexcept {
    // The exchange lets just one caller record the time; a repeated stop keeps the earlier result.
    if (!mRunning.exchange(false, std::memory_order_acq_rel)) return;
    mElapsed.store(Clock::Current().MonotonicNanoseconds() - mStart.load(std::memory_order_relaxed),
                   std::memory_order_relaxed);
}

std::int64_t NetWorkProfiler::Stopwatch::ElapsedNanoseconds() const noexcept {
    if (IsRunning()) return Clock::Current().MonotonicNanoseconds() - mStart.load(std::memory_order_relaxed);
    return mElapsed.load(std::memory_order_relaxed);
}

NetWorkProfiler::Stopwatch& NetWorkProfiler::SendStopwatch() noexcept {
    static Stopwatch stopwatch;
    return stopwatch;
}

NetWorkProfiler::Stopwatch& NetWorkProfiler::ReceiveStopwatch() noexcept {
    static Stopwatch stopwatch;
    return stopwatch;
}

NetWorkProfiler::SendEncodeTimeScope::SendEncodeTimeScope(bool keep) {
    // With keep set, a measurement already running goes on from its old start, but the destructor
    // still stops it.
    if (!keep) SendStopwatch().Restart();
}
NetWorkProfiler::SendEncodeTimeScope::~SendEncodeTimeScope() { SendStopwatch().Stop(); }

NetWorkProfiler::ReceiveDecodeTimeScope::ReceiveDecodeTimeScope(bool keep) {
    if (!keep) ReceiveStopwatch().Restart();
}
NetWorkProfiler::ReceiveDecodeTimeScope::~ReceiveDecodeTimeScope() { ReceiveStopwatch().Stop(); }

}  // namespace Framework::Net
