/*
 * Reads the monotonic clock and serves it as the current time or as the time elapsed since a
 * start. Three slots hold start times, so three measurements can overlap; each start overwrites
 * its slot. Stopping only reads the slot, so one start can be followed by several stops, each
 * measured from the same moment.
 */
#include "platform/native/brackwater/Brackwater.h"

#include <array>
#include <atomic>
#include <climits>
#include <ctime>

namespace {

int64_t NowNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Seconds are widened to 64 bits before the multiplication, so the product isn't formed in a
    // narrower type.
    return int64_t{ts.tv_sec} * 1'000'000'000 + ts.tv_nsec;
}

std::array<std::atomic<int64_t>, 3> gStarts{};

void Start(int which) { gStarts[which].store(NowNs(), std::memory_order_relaxed); }

int64_t ElapsedNs(int which) { return NowNs() - gStarts[which].load(std::memory_order_relaxed); }

// Caps large values instead of letting them wrap: 3 s is 3,000,000,000 ns and comes back as
// 2,147,483,647.
int32_t Saturate(int64_t value) { return value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value); }

}  // namespace

extern "C" {

uint64_t TIMER_GetTime_100ns(void) { return static_cast<uint64_t>(NowNs() / 100); }
double TIMER_GetTime_us(void) { return static_cast<double>(NowNs()) / 1e3; }
double TIMER_GetTime_ms(void) { return static_cast<double>(NowNs()) / 1e6; }
double TIMER_GetTime_s(void) { return static_cast<double>(NowNs()) / 1e9; }

void TIMER_Start(void) { Start(0); }
void TIMER_Start_1(void) { Start(1); }
void TIMER_Start_2(void) { Start(2); }

int32_t TIMER_Stop_ns(void) { return Saturate(ElapsedNs(0)); }
int32_t TIMER_Stop_1_ns(void) { return Saturate(ElapsedNs(1)); }
int32_t TIMER_Stop_2_ns(void) { return Saturate(ElapsedNs(2)); }
// Dividing before the cap stretches the range from about 2.1 s to about 35 minutes; 1,999 ns gives
// 1.
int32_t TIMER_Stop_us(void) { return Saturate(ElapsedNs(0) / 1000); }
int32_t TIMER_Stop_1_us(void) { return Saturate(ElapsedNs(1) / 1000); }
int32_t TIMER_Stop_2_us(void) { return Saturate(ElapsedNs(2) / 1000); }
double TIMER_Stop_ms(void) { return static_cast<double>(ElapsedNs(0)) / 1e6; }
double TIMER_Stop_1_ms(void) { return static_cast<double>(ElapsedNs(1)) / 1e6; }
double TIMER_Stop_2_ms(void) { return static_cast<double>(ElapsedNs(2)) / 1e6; }
double TIMER_Stop_s(void) { return static_cast<double>(ElapsedNs(0)) / 1e9; }
double TIMER_Stop_1_s(void) { return static_cast<double>(ElapsedNs(1)) / 1e9; }
double TIMER_Stop_2_s(void) { return static_cast<double>(ElapsedNs(2)) / 1e9; }

}  // extern "C"
