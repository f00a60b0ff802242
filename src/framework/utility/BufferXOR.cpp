/*
 * XORs byte buffers with a generated keystream and does modular multiplication and exponentiation
 * for a key exchange. Configure checks the keying values and stores them in one process-wide slot.
 * The generator, the arithmetic and the accessors read that slot through Require, so they throw
 * until Configure has succeeded, while drawing the client values needs no configuration. An
 * exchange runs from LoadDHExchange through PowModP into MulModP.
 */
#include "framework/utility/BufferXOR.h"

#include "framework/base/Exceptions.h"
#include "framework/base/Random.h"

#include <array>
#include <optional>

namespace Framework {

namespace {

// A function-local static is built on first use, so the slot works whatever order other static
// objects are initialized in.
std::optional<BufferXOR::Configuration>& Installed() {
    static std::optional<BufferXOR::Configuration> configuration;
    return configuration;
}

const BufferXOR::Configuration& Require() {
    const auto& configuration = Installed();
    if (!configuration) throw InvalidOperationException("BufferXOR is not configured.");
    return *configuration;
}

// Only for validating the configuration: 128-bit products are fine here.
std::uint64_t MulMod(std::uint64_t a, std::uint64_t b, std::uint64_t m) {
    // One factor is widened before the multiplication; otherwise the product would be cut to 64
    // bits before the remainder is taken.
    return static_cast<std::uint64_t>(static_cast<unsigned __int128>(a) * b % m);
}

std::uint64_t PowMod(std::uint64_t a, std::uint64_t e, std::uint64_t m) {
    std::uint64_t result = 1 % m;
    a %= m;
    // Square and multiply: for e = 5, binary 101, the loop multiplies in a and a^4 and skips a^2.
    for (; e != 0; e >>= 1) {
        if (e & 1) result = MulMod(result, a, m);
        a = MulMod(a, a, m);
    }
    return result;
}

// Miller-Rabin with the first twelve primes as witnesses is exact below 2^64.
bool IsPrime(std::uint64_t n) {
    constexpr std::array<std::uint64_t, 12> witnesses{2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37};
    if (n < 2) return false;
    for (std::uint64_t p : witnesses) {
        // This settles small n and leaves an odd n that no witness divides: 37 returns true here,
        // 39 returns false through 3.
        if (n % p == 0) return n == p;
    }
    // Splits n - 1 into d * 2^s with d odd; for n = 41 that is 5 * 2^3.
    std::uint64_t d = n - 1;
    int s = 0;
    for (; (d & 1) == 0; d >>= 1) ++s;
    for (std::uint64_t a : witnesses) {
        std::uint64_t x = PowMod(a, d, n);
        if (x == 1 || x == n - 1) continue;
        bool composite = true;
        for (int r = 1; r < s && composite; ++r) {
            x = MulMod(x, x, n);
            if (x == n - 1) composite = false;
        }
        if (composite) return false;
    }
    return true;
}

std::uint32_t OsRandom32() {
    std::uint32_t value = 0;
    FillRandomBytes({reinterpret_cast<unsigned char*>(&value), sizeof value});
    return value;
}

// Uniform in [0, 2^31 - 1): the top value is rejected rather than folded.
std::uint32_t BelowInt32Max() {
    constexpr std::uint32_t kInt32Max = 0x7FFF'FFFF;
    while (true) {
        // The mask leaves 31 random bits; only 2^31 - 1 itself causes another draw.
        const std::uint32_t candidate = OsRandom32() & kInt32Max;
        if (candidate != kInt32Max) return candidate;
    }
}

std::uint64_t Reduce(std::uint64_t value, std::uint64_t p) { return value >= p ? value - p : value; }

}  // namespace

void BufferXOR::Configure(const Configuration& configuration) {
    // All checks come before the assignment, so a rejected configuration leaves the earlier one in
    // force.
    if ((configuration.P >> 63) == 0) throw ArgumentException("P must have its top bit set.");
    if (!IsPrime(configuration.P)) throw ArgumentException("P must be prime.");
    if (configuration.Shift >= 32) throw ArgumentException("The generator's shift must be below 32.");
    Installed() = configuration;
}

bool BufferXOR::IsConfigured() noexcept { return Installed().has_value(); }

std::uint32_t BufferXOR::XOR_MULTIPLY() { return Require().XorMultiply; }
std::uint32_t BufferXOR::XOR_EXTRA() { return Require().XorExtra; }
std::uint64_t BufferXOR::Base() { return Require().Base; }
std::uint64_t BufferXOR::P() { return Require().P; }

void BufferXOR::generateClientRandomKey() {
    CLIENT_RANDOM_KEY_LOW = BelowInt32Max();
    CLIENT_RANDOM_KEY_HIGH = BelowInt32Max();
}

std::uint32_t BufferXOR::CvRand(std::uint32_t randSeed, std::uint32_t secretMulti, std::uint32_t secretExtra) {
    const auto& c = Require();
    // Unsigned arithmetic wraps modulo 2^32, which is the generator's modulus. XorCoding computes
    // its next seed by the same formula.
    const std::uint32_t t = secretExtra + randSeed * secretMulti;
    return (t >> c.Shift) & c.Mask;
}

void BufferXOR::XorCoding(std::uint32_t seed, std::span<std::uint8_t> buffer, int index, std::uint32_t secretMulti,
                          std::uint32_t secretExtra) {
    const auto& c = Require();
    if (index < 0) throw ArgumentOutOfRangeException("index");
    for (std::size_t i = static_cast<std::size_t>(index); i < buffer.size(); ++i) {
        const std::uint32_t t = secretExtra + seed * secretMulti;
        const std::uint32_t u = t >> c.Shift;
        // The key byte is taken before Mask is applied, while the next seed is taken after it. No
        // buffer byte feeds the state, which is why a second run restores the data.
        buffer[i] = static_cast<std::uint8_t>(buffer[i] ^ (u & 0xFF));
        seed = u & c.Mask;
    }
}

std::uint64_t BufferXOR::MulModP(std::uint64_t a, std::uint64_t b) {
    const std::uint64_t p = Require().P;
    // Inputs are meant to be below P; one subtraction makes any input so.
    a = Reduce(a, p);
    b = Reduce(b, p);
    std::uint64_t sum = 0;
    while (b != 0) {
        // sum + a can pass 2^64 because P has its top bit set, so the test compares against p - a.
        // With p = 13, sum = 9 and a = 7, it yields 9 - 6 = 3.
        if (b & 1) sum = sum < p - a ? sum + a : sum - (p - a);
        if (b < 2) break;
        b >>= 1;
        // When a * 2 wraps past 2^64, subtracting p wraps it back, so the result is still the
        // doubled value modulo p.
        a = a < p - a ? a * 2 : a * 2 - p;
    }
    return sum;
}

std::uint64_t BufferXOR::PowModP(std::uint64_t a, std::uint64_t b) {
    const std::uint64_t p = Require().P;
    if (b == 0) return 1;
    const std::uint64_t base = Reduce(a, p);
    if (b == 1) return base;
    // Halving the exponent bounds the recursion at 64 levels. For b = 5 it squares a^2 and
    // multiplies by the base once more.
    const std::uint64_t half = PowModP(base, b >> 1);
    std::uint64_t result = MulModP(half, half);
    if (b & 1) result = MulModP(result, base);
    return result;
}

std::uint64_t BufferXOR::LoadDHExchage(std::uint32_t low, std::uint32_t high) {
    // The OR is done in 32 bits before widening: low = 5 and high = 3 give the exponent 7.
    return PowModP(Require().Base, static_cast<std::uint64_t>(low | high));
}

}  // namespace Framework
