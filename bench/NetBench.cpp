// StreamBuffer beside a std::vector<std::uint8_t> and a bare memcpy: integer
// writes and reads, small and 64 KiB blocks, and growth from a small buffer.
#include "net/buffer/StreamBuffer.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

using Framework::Net::StreamBuffer;

// Times a stream buffer against plain containers that do the same writes and reads. The integer
// and block benchmarks make their storage before timing and reuse it on each pass, so they measure
// copying and bookkeeping; the growth pair makes its buffer inside the loop, so allocation counts
// there. The byte rate counts written bytes once, though the integer and block benchmarks also
// read them back. Rates compare only while the partners keep equal counts and sizes.
constexpr int kIntegers = 4096;

void BM_StreamBufferIntegers(benchmark::State& state) {
    // 4096 values of 8 bytes come to these 32,768 bytes, so no pass has to grow the buffer.
    StreamBuffer buffer(kIntegers * 8, 8);
    for (auto _ : state) {
        buffer.Clear();
        // The cast makes the value 64 bits wide, to match ReadInt64 and the 8 in the byte count.
        for (int i = 0; i < kIntegers; ++i) buffer.Write(static_cast<std::int64_t>(i));
        std::int64_t sum = 0;
        for (int i = 0; i < kIntegers; ++i) sum += buffer.ReadInt64();
        // The sum, 8,386,560 on each pass, is handed over so that the reads cannot be dropped as
        // unused.
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * kIntegers * 8);
}

void BM_VectorIntegers(benchmark::State& state) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(kIntegers * 8);
    for (auto _ : state) {
        bytes.clear();
        for (int i = 0; i < kIntegers; ++i) {
            const auto v = static_cast<std::uint64_t>(i);
            // Lowest byte first: 258 becomes 02 01 and six zeros. clear keeps the reserved
            // capacity, so push_back does not reallocate.
            for (int b = 0; b < 8; ++b) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * b)));
        }
        std::int64_t sum = 0;
        for (std::size_t at = 0; at < bytes.size(); at += 8) {
            std::uint64_t v = 0;
            // The byte is widened to 64 bits before the shift; as an int, shifts of 32 and more
            // would be undefined.
            for (int b = 0; b < 8; ++b) v |= std::uint64_t{bytes[at + static_cast<std::size_t>(b)]} << (8 * b);
            sum += static_cast<std::int64_t>(v);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * kIntegers * 8);
}

// Blocks of state.range(0) bytes: 64 of them written, then read back.
void BM_StreamBufferBlocks(benchmark::State& state) {
    const auto size = static_cast<std::size_t>(state.range(0));
    const std::vector<std::uint8_t> block(size, 0x5A);
    std::vector<std::uint8_t> out(size);
    // At 64 KiB this is 4 MiB. The product must fit a signed 32-bit number, so a block argument
    // has to stay below 32 MiB.
    StreamBuffer buffer(static_cast<std::int32_t>(size * 64), 8);
    for (auto _ : state) {
        buffer.Clear();
        for (int i = 0; i < 64; ++i) buffer.Write(block);
        for (int i = 0; i < 64; ++i) buffer.Read(out, 0, static_cast<std::int32_t>(size));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size) * 64);
}

void BM_VectorBlocks(benchmark::State& state) {
    const auto size = static_cast<std::size_t>(state.range(0));
    const std::vector<std::uint8_t> block(size, 0x5A);
    std::vector<std::uint8_t> out(size);
    std::vector<std::uint8_t> bytes;
    bytes.reserve(size * 64);
    for (auto _ : state) {
        bytes.clear();
        for (int i = 0; i < 64; ++i) bytes.insert(bytes.end(), block.begin(), block.end());
        for (std::size_t at = 0; at < bytes.size(); at += size) std::memcpy(out.data(), bytes.data() + at, size);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size) * 64);
}

void BM_MemcpyBlocks(benchmark::State& state) {
    const auto size = static_cast<std::size_t>(state.range(0));
    const std::vector<std::uint8_t> block(size, 0x5A);
    std::vector<std::uint8_t> out(size);
    // Sized up front and written at fixed offsets, so no cursor or growth is in the cost.
    std::vector<std::uint8_t> bytes(size * 64);
    for (auto _ : state) {
        for (std::size_t i = 0; i < 64; ++i) std::memcpy(bytes.data() + i * size, block.data(), size);
        for (std::size_t i = 0; i < 64; ++i) std::memcpy(out.data(), bytes.data() + i * size, size);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size) * 64);
}

// From 16 bytes to 4 MiB in 4 KiB writes: every growth on the way.
void BM_StreamBufferGrowth(benchmark::State& state) {
    const std::vector<std::uint8_t> block(4096, 1);
    for (auto _ : state) {
        // Made anew on each pass, since a buffer kept from the last one would have grown already.
        // Even the first 4 KiB write exceeds the 16 bytes.
        StreamBuffer buffer(16, 8);
        for (int i = 0; i < 1024; ++i) buffer.Write(block);
        benchmark::DoNotOptimize(buffer.Data().data());
    }
    state.SetBytesProcessed(state.iterations() * 4096 * 1024);
}

void BM_VectorGrowth(benchmark::State& state) {
    const std::vector<std::uint8_t> block(4096, 1);
    for (auto _ : state) {
        std::vector<std::uint8_t> bytes;
        bytes.reserve(16);
        for (int i = 0; i < 1024; ++i) bytes.insert(bytes.end(), block.begin(), block.end());
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(state.iterations() * 4096 * 1024);
}

BENCHMARK(BM_StreamBufferIntegers);
BENCHMARK(BM_VectorIntegers);
// The block benchmarks take the same two sizes: at 16 bytes the cost per call weighs more, at 64
// KiB the copying.
BENCHMARK(BM_StreamBufferBlocks)->Arg(16)->Arg(64 * 1024);
BENCHMARK(BM_VectorBlocks)->Arg(16)->Arg(64 * 1024);
BENCHMARK(BM_MemcpyBlocks)->Arg(16)->Arg(64 * 1024);
BENCHMARK(BM_StreamBufferGrowth);
BENCHMARK(BM_VectorGrowth);

}  // namespace

BENCHMARK_MAIN();
