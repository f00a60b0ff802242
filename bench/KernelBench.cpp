// The kernel's per-frame building blocks beside what they replace: pooled
// records against new/delete, and the composite formatter against fmt on the
// same formats.

#include "framework/reference/ReferencePool.h"
#include "framework/utility/Text.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// About the size of an event queue entry or a timer record.
class Record : public Framework::IReference {
public:
    // Puts every field back to its initial value, so a record that is used again carries nothing
    // over from its last user.
    void Clear() override {
        sender = nullptr;
        id = 0;
        payload = 0;
    }
    void* sender = nullptr;
    int id = 0;
    double payload = 0;
};

void BM_PoolAcquireRelease(benchmark::State& state) {
    // One round trip before the loop, so that the first creation of a Record is not part of the
    // timing. The loop then needs only one record at a time.
    Framework::ReferencePool::Release(Framework::ReferencePool::Acquire<Record>());
    for (auto _ : state) {
        Record* record = Framework::ReferencePool::Acquire<Record>();
        record->id = 1;
        // Lets the pointer escape, so the compiler must really produce the record and the write to
        // it.
        benchmark::DoNotOptimize(record);
        Framework::ReferencePool::Release(record);
    }
}
BENCHMARK(BM_PoolAcquireRelease);

void BM_NewDelete(benchmark::State& state) {
    for (auto _ : state) {
        // Constructed and freed within the same iteration, as the pointer goes out of scope at the
        // end of the body.
        auto record = std::make_unique<Record>();
        record->id = 1;
        benchmark::DoNotOptimize(record.get());
    }
}
BENCHMARK(BM_NewDelete);

// Several threads at once on one record type.
void BM_PoolAcquireReleaseThreads(benchmark::State& state) {
    for (auto _ : state) {
        Record* record = Framework::ReferencePool::Acquire<Record>();
        record->id = 1;
        benchmark::DoNotOptimize(record);
        Framework::ReferencePool::Release(record);
    }
}
// Runs the whole function in four threads at once. They share no record, so whatever they contend
// for lies inside the pool.
BENCHMARK(BM_PoolAcquireReleaseThreads)->Threads(4);

void BM_NewDeleteThreads(benchmark::State& state) {
    for (auto _ : state) {
        auto record = std::make_unique<Record>();
        record->id = 1;
        benchmark::DoNotOptimize(record.get());
    }
}
// The same four threads on the general allocator, as the measure for the pooled run.
BENCHMARK(BM_NewDeleteThreads)->Threads(4);

// More records at once than a thread's cache holds (a frame's worth of
// events), so half of them pass through the shared queue; per record.
constexpr int kBurst = 64;

void BM_PoolBurst(benchmark::State& state) {
    std::vector<Record*> records(kBurst);
    for (auto _ : state) {
        // All 64 records are taken before the first goes back, so the pool can't serve the burst
        // by handing one record round.
        for (Record*& record : records) record = Framework::ReferencePool::Acquire<Record>();
        benchmark::DoNotOptimize(records.data());
        for (Record* record : records) Framework::ReferencePool::Release(record);
    }
    // Counts records and not bursts: 1,000 iterations are 64,000 items.
    state.SetItemsProcessed(state.iterations() * kBurst);
}
BENCHMARK(BM_PoolBurst);

void BM_NewDeleteBurst(benchmark::State& state) {
    // The vector is sized once outside the loop, so the only allocations timed are those of the
    // records.
    std::vector<std::unique_ptr<Record>> records(kBurst);
    for (auto _ : state) {
        for (auto& record : records) record = std::make_unique<Record>();
        benchmark::DoNotOptimize(records.data());
        // Frees the records inside the timed pass. Otherwise the old ones would be freed by the
        // next pass's assignments, and 128 could be alive at its peak.
        for (auto& record : records) record.reset();
    }
    state.SetItemsProcessed(state.iterations() * kBurst);
}
BENCHMARK(BM_NewDeleteBurst);

using Framework::Utility::Text;

const std::string kPackage = "ui_common";
// Joined with the package and a dot this makes 46 characters, too long for the usual in-place
// buffer of std::string, so both formatters have to allocate their result.
const std::string kAsset = "Assets/UI/Prefabs/LoginWindow.prefab";

void BM_TextKey(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(Text::Format("{0}.{1}", kPackage, kAsset));
}
BENCHMARK(BM_TextKey);

void BM_FmtKey(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(fmt::format("{}.{}", kPackage, kAsset));
}
BENCHMARK(BM_FmtKey);

void BM_TextMessage(benchmark::State& state) {
    int i = 0;
    for (auto _ : state) {
        // For i = 10 the text is "Player ui_common scored 10 points in 3.7 s". The number changes
        // with each pass, so its digits and length vary as they would in use.
        benchmark::DoNotOptimize(Text::Format("Player {0} scored {1} points in {2:F1} s", kPackage, i, i * 0.37));
        ++i;
    }
}
BENCHMARK(BM_TextMessage);

void BM_FmtMessage(benchmark::State& state) {
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(fmt::format("Player {} scored {} points in {:.1f} s", kPackage, i, i * 0.37));
        ++i;
    }
}
BENCHMARK(BM_FmtMessage);

void BM_TextPaddedNumbers(benchmark::State& state) {
    int i = 0;
    for (auto _ : state) {
        ++i;
        // For i = 10 the three fields are 0010, 12.50 padded on the left to eight characters, and
        // A.
        benchmark::DoNotOptimize(Text::Format("{0:D4} {1,8:F2} {2:X}", i, i * 1.25, i));
    }
}
BENCHMARK(BM_TextPaddedNumbers);

void BM_FmtPaddedNumbers(benchmark::State& state) {
    int i = 0;
    for (auto _ : state) {
        ++i;
        // The alignment sign, width and precision are spelled out to give the same three fields as
        // the composite format.
        benchmark::DoNotOptimize(fmt::format("{:04} {:>8.2f} {:X}", i, i * 1.25, i));
    }
}
BENCHMARK(BM_FmtPaddedNumbers);

void BM_TextShortestDouble(benchmark::State& state) {
    double value = 0.1;
    for (auto _ : state) {
        // Adding 0.001, which binary can't hold exactly, lets rounding errors build up, so many
        // values need long digit strings and not just three decimals.
        value += 0.001;
        benchmark::DoNotOptimize(Text::Format("{0}", value));
    }
}
BENCHMARK(BM_TextShortestDouble);

void BM_FmtShortestDouble(benchmark::State& state) {
    double value = 0.1;
    for (auto _ : state) {
        value += 0.001;
        // Without a precision fmt writes the shortest digits that read back as the same double.
        benchmark::DoNotOptimize(fmt::format("{}", value));
    }
}
BENCHMARK(BM_FmtShortestDouble);

void BM_TextGrouped(benchmark::State& state) {
    int i = 1'000'000;
    // The increment comes first, so formatting starts at 1,000,001 and every value has at least
    // seven digits.
    for (auto _ : state) benchmark::DoNotOptimize(Text::Format("{0:N0} coins", ++i));
}
BENCHMARK(BM_TextGrouped);

void BM_FmtGrouped(benchmark::State& state) {
    int i = 1'000'000;
    for (auto _ : state) benchmark::DoNotOptimize(fmt::format(std::locale::classic(), "{:L} coins", ++i));
}
BENCHMARK(BM_FmtGrouped);

}  // namespace

BENCHMARK_MAIN();
