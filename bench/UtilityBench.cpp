// The buffer and scrambler utilities beside their outside references: raw
// DEFLATE through DecompressData against a bare zlib inflate of the same
// stream, and the 64-bit modular arithmetic against 128-bit products.

#include "framework/utility/BufferXOR.h"
#include "framework/utility/Buffer.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::uint64_t kP = 0xFFFFFFFFFFFFFFC5ull;  // 2^64 - 59, a test prime

// Whole lines are added until the size is reached, then the text is cut to it, so the last line
// may be partial. The first line has 19 bytes; the near-identical lines give DEFLATE many matches.
Bytes Text(std::size_t size) {
    std::string text;
    for (int i = 0; text.size() < size; ++i) text += "frame " + std::to_string(i) + " took 16 ms\n";
    text.resize(size);
    return Bytes(text.begin(), text.end());
}

// The negative window bits leave out the zlib header and trailer, giving a raw stream. The output
// is sized by deflateBound, which is enough for one Z_FINISH call to complete the stream, and is
// then cut to the bytes really written.
Bytes RawDeflate(const Bytes& data) {
    z_stream s{};
    deflateInit2(&s, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    Bytes out(deflateBound(&s, data.size()));
    s.next_in = const_cast<Bytef*>(data.data());
    s.avail_in = static_cast<uInt>(data.size());
    s.next_out = out.data();
    s.avail_out = static_cast<uInt>(out.size());
    deflate(&s, Z_FINISH);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

void BM_DecompressData(benchmark::State& state) {
    const Bytes plain = Text(static_cast<std::size_t>(state.range(0)));
    const Bytes compressed = RawDeflate(plain);
    for (auto _ : state) benchmark::DoNotOptimize(Framework::Utility::Buffer::DecompressData(compressed));
    // The rate counts plain bytes, not compressed ones, as in the zlib benchmark below, so the two
    // figures compare directly.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * plain.size()));
}
BENCHMARK(BM_DecompressData)->Arg(4 << 10)->Arg(1 << 20);

// Inflate into a buffer of the known size: the floor for any wrapper.
void BM_ZlibInflateKnownSize(benchmark::State& state) {
    const Bytes plain = Text(static_cast<std::size_t>(state.range(0)));
    const Bytes compressed = RawDeflate(plain);
    for (auto _ : state) {
        // The output is allocated and zeroed inside the timed loop, so the floor includes one
        // allocation of the exact size.
        Bytes out(plain.size());
        z_stream s{};
        // The window bits must be negative here as well, or inflate would look for a zlib header
        // that RawDeflate does not write.
        inflateInit2(&s, -MAX_WBITS);
        s.next_in = const_cast<Bytef*>(compressed.data());
        s.avail_in = static_cast<uInt>(compressed.size());
        s.next_out = out.data();
        s.avail_out = static_cast<uInt>(out.size());
        inflate(&s, Z_FINISH);
        inflateEnd(&s);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * plain.size()));
}
BENCHMARK(BM_ZlibInflateKnownSize)->Arg(4 << 10)->Arg(1 << 20);

// Sets process-wide parameters. Each benchmark that needs them calls this itself, outside its
// timed loop, so it also works when a filter runs it alone.
void Configure() {
    Framework::BufferXOR::Configuration c;
    c.XorMultiply = 214013;
    c.XorExtra = 2531011;
    c.Base = 5;
    c.P = kP;
    c.Shift = 16;
    c.Mask = 0x7FFF;
    Framework::BufferXOR::Configure(c);
}

// The fixed seed gives both multiplication benchmarks the same operands on each run. The remainder
// keeps every value below kP, and the count of 1024 is a power of two so that a mask with 1023 can
// wrap the index.
std::vector<std::uint64_t> Operands() {
    std::mt19937_64 random(1);
    std::vector<std::uint64_t> values(1024);
    for (auto& v : values) v = random() % kP;
    return values;
}

void BM_MulModP(benchmark::State& state) {
    Configure();
    const auto values = Operands();
    std::size_t i = 0;
    for (auto _ : state) {
        // Neighbouring values are multiplied; at i = 1023 the second index wraps and the pair is
        // values[1023] and values[0].
        benchmark::DoNotOptimize(Framework::BufferXOR::MulModP(values[i & 1023], values[(i + 1) & 1023]));
        ++i;
    }
}
BENCHMARK(BM_MulModP);

void BM_MulMod128(benchmark::State& state) {
    const auto values = Operands();
    std::size_t i = 0;
    for (auto _ : state) {
        // One operand is widened before the multiplication; a product of two 64-bit operands would
        // keep only its low 64 bits.
        const unsigned __int128 product = static_cast<unsigned __int128>(values[i & 1023]) * values[(i + 1) & 1023];
        benchmark::DoNotOptimize(static_cast<std::uint64_t>(product % kP));
        ++i;
    }
}
BENCHMARK(BM_MulMod128);

void BM_LoadDHExchage(benchmark::State& state) {
    Configure();
    std::uint32_t low = 0x1234567;
    // The first argument grows by one per pass, so successive calls do not repeat an input; past
    // the largest 32-bit value it wraps to zero.
    for (auto _ : state) benchmark::DoNotOptimize(Framework::BufferXOR::LoadDHExchage(low++, 0x40000000));
}
BENCHMARK(BM_LoadDHExchage);

void BM_XorCoding(benchmark::State& state) {
    Configure();
    Bytes buffer(static_cast<std::size_t>(state.range(0)), 0x5A);
    for (auto _ : state) {
        // The buffer is not refilled between passes, so each call gets it as the previous one left
        // it.
        Framework::BufferXOR::XorCoding(7, buffer, 0, 214013, 2531011);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * buffer.size()));
}
BENCHMARK(BM_XorCoding)->Arg(64 << 10);

}  // namespace

BENCHMARK_MAIN();
