/*
 * Checks clock readers in four units and three stopwatches against real elapsed time. A clock
 * reading is bracketed by two direct reads of the monotonic clock, while stopwatches are compared
 * with sleeps, which give only a lower bound because a sleep may overrun. The stopwatch functions
 * take no arguments and keep their start times outside the tests, so each test must start the ones
 * it reads.
 */
#include "platform/native/brackwater/Brackwater.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <ctime>
#include <functional>
#include <thread>

namespace {

int64_t MonotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t{ts.tv_sec} * 1'000'000'000 + ts.tv_nsec;
}

TEST(BrackwaterTimer, ReadsTheMonotonicClockInEachUnit) {
    struct Case {
        const char* name;
        std::function<double()> read;
        double nsPerUnit;
    };
    const Case cases[] = {
        {"100ns", [] { return static_cast<double>(TIMER_GetTime_100ns()); }, 100},
        {"us", [] { return TIMER_GetTime_us(); }, 1e3},
        {"ms", [] { return TIMER_GetTime_ms(); }, 1e6},
        {"s", [] { return TIMER_GetTime_s(); }, 1e9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int64_t before = MonotonicNs();
        const double value = c.read();
        const int64_t after = MonotonicNs();
        // One unit of slack for the truncation of the coarse units, and the
        // rounding of a double holding nanoseconds since boot.
        EXPECT_GE(value, static_cast<double>(before) / c.nsPerUnit - 1);
        // Truncation can only lower a value, so the upper bound needs no whole unit of slack, just
        // enough for double rounding.
        EXPECT_LE(value, static_cast<double>(after) / c.nsPerUnit + 1e-6);
    }
}

struct Stopwatch {
    const char* name;
    void (*start)();
    int32_t (*ns)();
    int32_t (*us)();
    double (*ms)();
    double (*s)();
};

const Stopwatch kStopwatches[] = {
    {"0", TIMER_Start, TIMER_Stop_ns, TIMER_Stop_us, TIMER_Stop_ms, TIMER_Stop_s},
    {"1", TIMER_Start_1, TIMER_Stop_1_ns, TIMER_Stop_1_us, TIMER_Stop_1_ms, TIMER_Stop_1_s},
    {"2", TIMER_Start_2, TIMER_Stop_2_ns, TIMER_Stop_2_us, TIMER_Stop_2_ms, TIMER_Stop_2_s},
};

TEST(BrackwaterTimer, StopwatchesAreIndependentAndReadAtLeastTheSleep) {
    kStopwatches[0].start();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    kStopwatches[1].start();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    kStopwatches[2].start();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    for (int i = 0; i < 3; ++i) {
        const auto& w = kStopwatches[i];
        SCOPED_TRACE(w.name);
        // Watch i is started after i sleeps, so it has seen 3 - i of them: at least 60, 40 and 20
        // ms. The largest, 60,000,000 ns, still fits an int32_t.
        const double atLeastMs = 20.0 * (3 - i);
        // Several reads follow a single start, so reading must not reset the start time.
        EXPECT_GE(w.ms(), atLeastMs);
        EXPECT_GE(w.s(), atLeastMs / 1e3);
        EXPECT_GE(w.us(), static_cast<int32_t>(atLeastMs * 1e3));
        EXPECT_GE(w.ns(), static_cast<int32_t>(atLeastMs * 1e6));
    }
    // The first has run longest, the last shortest.
    EXPECT_GT(kStopwatches[0].ms(), kStopwatches[1].ms());
    EXPECT_GT(kStopwatches[1].ms(), kStopwatches[2].ms());
}

TEST(BrackwaterTimer, NanosecondsSaturateInsteadOfWrapping) {
    TIMER_Start_2();
    // 2^31 ns is 2.15 s; the stopwatch must read INT32_MAX, never a negative.
    std::this_thread::sleep_for(std::chrono::milliseconds(2200));
    // 2,200,000,000 ns is over INT32_MAX, 2,147,483,647, and would wrap to -2,094,967,296. In
    // microseconds the same interval is 2,200,000, which fits.
    EXPECT_EQ(TIMER_Stop_2_ns(), INT32_MAX);
    EXPECT_GE(TIMER_Stop_2_us(), 2'200'000);
    EXPECT_GE(TIMER_Stop_2_s(), 2.2);
}

}  // namespace
