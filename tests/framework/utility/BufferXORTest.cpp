/*
 * Compares the keyed generator, the XOR coding and the modular arithmetic of BufferXOR with
 * independent calculations made here. Mul128 and Pow128 are the reference for the modular part and
 * work with 128-bit products. The keying values are state shared by the whole process: the fixture
 * sets them before each of its tests, while the death test needs a process in which nobody has set
 * them.
 */
#include "framework/utility/BufferXOR.h"

#include "framework/base/Exceptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <span>
#include <functional>
#include <random>
#include <vector>

namespace Framework {
namespace {

// Test keying values only: a full-width prime and a generator of our own.
constexpr std::uint64_t kP = 0xFFFFFFFFFFFFFFC5ull;  // 2^64 - 59
// Returns a fresh, valid configuration, so that a validation case can spoil one field and leave
// the others good.
BufferXOR::Configuration TestConfiguration() {
    BufferXOR::Configuration c;
    c.XorMultiply = 214013;
    c.XorExtra = 2531011;
    c.Base = 5;
    c.P = kP;
    c.Shift = 16;
    c.Mask = 0x7FFF;
    return c;
}

std::uint64_t Mul128(std::uint64_t a, std::uint64_t b) {
    // The cast comes before the product, which can need up to 128 bits; a 64-bit product would
    // lose its upper half before the remainder is taken. The remainder is below kP and fits in 64
    // bits again.
    return static_cast<std::uint64_t>(static_cast<unsigned __int128>(a) * b % kP);
}

std::uint64_t Pow128(std::uint64_t a, std::uint64_t e) {
    std::uint64_t result = 1;
    a %= kP;
    // Squares a for each bit of e, lowest first, and multiplies it in where the bit is set. For e
    // = 7 the result goes a, a^3, a^7. For e = 0 the loop does not run and the result is 1, also
    // when a is 0.
    for (; e; e >>= 1) {
        if (e & 1) result = Mul128(result, a);
        a = Mul128(a, a);
    }
    return result;
}

class BufferXORTest : public ::testing::Test {
protected:
    // A test can be run alone through a filter, so none may rely on an earlier one having
    // configured the values.
    void SetUp() override { BufferXOR::Configure(TestConfiguration()); }
};

// Exits 0 when every primitive that needs the keying values refuses to run.
[[noreturn]] void ExitWithRefusalOfEveryPrimitive() {
    // Gives XorCoding a valid span and index, so that a refusal can only come from the missing
    // configuration.
    std::uint8_t byte = 0;
    const std::function<void()> primitives[] = {
        [] { BufferXOR::CvRand(1, 2, 3); },
        [&] { BufferXOR::XorCoding(1, std::span(&byte, 1), 0, 2, 3); },
        [] { BufferXOR::MulModP(1, 2); },
        [] { BufferXOR::PowModP(1, 2); },
        [] { BufferXOR::LoadDHExchage(1, 2); },
        [] { BufferXOR::P(); },
        [] { BufferXOR::XOR_MULTIPLY(); },
    };
    std::size_t refused = 0;
    for (const auto& primitive : primitives) {
        // Only InvalidOperationException counts as a refusal. One primitive that runs through
        // leaves the count at 6 of 7, and the process exits with 1.
        try {
            primitive();
        } catch (const InvalidOperationException&) {
            ++refused;
        }
    }
    std::exit(!BufferXOR::IsConfigured() && refused == std::size(primitives) ? 0 : 1);
}

// The threadsafe death-test style re-executes the program for this test
// alone, so nothing has configured the keying values there yet.
TEST(BufferXORDeathTest, PrimitivesRefuseToRunBeforeConfiguration) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ExitWithRefusalOfEveryPrimitive(), ::testing::ExitedWithCode(0), "");
}

TEST(BufferXORConfigurationTest, ConfigurationIsValidated) {
    struct Case {
        const char* name;
        std::function<void(BufferXOR::Configuration&)> change;
    };
    // The last composite is 4294967291 * 4294967279. It has no small factor, so a check that only
    // tries small divisors would accept it.
    const Case cases[] = {
        {"P without its top bit", [](auto& c) { c.P = 0x7FFFFFFFFFFFFFE7ull; }},  // prime, 63 bits
        {"composite P", [](auto& c) { c.P = 0xFFFFFFFFFFFFFFC3ull; }},
        {"product of two 32-bit primes", [](auto& c) { c.P = 0xFFFFFFEA00000055ull; }},
        {"shift of 32", [](auto& c) { c.Shift = 32; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto configuration = TestConfiguration();
        c.change(configuration);
        EXPECT_THROW(BufferXOR::Configure(configuration), ArgumentException);
    }
    EXPECT_NO_THROW(BufferXOR::Configure(TestConfiguration()));
    EXPECT_EQ(BufferXOR::P(), kP);
    EXPECT_EQ(BufferXOR::XOR_MULTIPLY(), 214013u);
}

TEST_F(BufferXORTest, GeneratorStepsWrapIn32Bits) {
    // 2531011 + 214013 is 2745024, and shifted right by 16 that gives 41.
    EXPECT_EQ(BufferXOR::CvRand(1, 214013, 2531011), ((2531011u + 214013u) >> 16) & 0x7FFF);
    const std::uint32_t seed = 0xFFFFFFFF;
    // The seed equals -1 modulo 2^32, so the sum wraps to 2531011 - 214013 = 2316998 and the step
    // gives 35.
    const std::uint32_t wrapped = 2531011u + seed * 214013u;
    EXPECT_EQ(BufferXOR::CvRand(seed, 214013, 2531011), (wrapped >> 16) & 0x7FFF);
}

TEST_F(BufferXORTest, XorCodingChangesOnlyFromIndexAndUndoesItself) {
    std::array<std::uint8_t, 10> buffer{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    const auto original = buffer;
    const auto m = BufferXOR::XOR_MULTIPLY();
    const auto e = BufferXOR::XOR_EXTRA();

    BufferXOR::XorCoding(12345, buffer, 3, m, e);
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + 3, original.begin()));
    // The keystream as the generator defines it.
    std::uint32_t seed = 12345;
    for (std::size_t i = 3; i < buffer.size(); ++i) {
        // The low byte of u codes the data and its low 15 bits seed the next step. The first round
        // has u = 0x9DA0, so buffer[3] becomes 3 ^ 0xA0 = 0xA3 and the next seed is 0x1DA0.
        const std::uint32_t u = (e + seed * m) >> 16;
        EXPECT_EQ(buffer[i], original[i] ^ (u & 0xFF)) << i;
        seed = u & 0x7FFF;
    }
    // The keystream depends on the seed and not on the data, so a second pass with the same
    // arguments cancels the first.
    BufferXOR::XorCoding(12345, buffer, 3, m, e);
    EXPECT_EQ(buffer, original);

    // An index equal to the size is allowed and leaves nothing to code; a negative one is refused.
    BufferXOR::XorCoding(12345, buffer, 10, m, e);
    EXPECT_EQ(buffer, original);
    EXPECT_THROW(BufferXOR::XorCoding(12345, buffer, -1, m, e), ArgumentOutOfRangeException);
}

TEST_F(BufferXORTest, ModularArithmeticAgreesWith128BitProducts) {
    std::mt19937_64 random(2024);
    std::vector<std::uint64_t> values{0, 1, 2, kP - 1, kP - 2, kP / 2, kP / 2 + 1, 1ull << 63};
    for (int i = 0; i < 2000; ++i) values.push_back(random() % kP);
    for (std::size_t i = 0; i + 1 < values.size(); ++i) {
        const auto a = values[i], b = values[i + 1];
        ASSERT_EQ(BufferXOR::MulModP(a, b), Mul128(a, b)) << a << " * " << b;
        ASSERT_EQ(BufferXOR::PowModP(a, b), Pow128(a, b)) << a << " ^ " << b;
    }
    // Inputs at or above P are reduced first.
    for (std::uint64_t a : {kP, kP + 1, ~std::uint64_t{0}}) {
        EXPECT_EQ(BufferXOR::MulModP(a, 3), Mul128(a, 3));
        // Each a is below 2 * kP, so one subtraction reduces it: the three inputs become 0, 1 and
        // 58.
        EXPECT_EQ(BufferXOR::PowModP(a, 1), a - kP);
    }
}

TEST_F(BufferXORTest, ModularEdgeCases) {
    for (std::uint64_t x : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{12345}, kP - 1}) {
        SCOPED_TRACE(x);
        EXPECT_EQ(BufferXOR::MulModP(x, 1), x);
        EXPECT_EQ(BufferXOR::MulModP(x, 0), 0u);
        EXPECT_EQ(BufferXOR::PowModP(x, 2), BufferXOR::MulModP(x, x));
        EXPECT_EQ(BufferXOR::PowModP(x, 0), 1u);
    }
    // The two halves are joined with a bitwise or: 5 | 3 is 7, where a sum would give 8 and an
    // exclusive or 6. The base is the configured 5.
    EXPECT_EQ(BufferXOR::LoadDHExchage(5, 3), Pow128(5, 7));
    EXPECT_EQ(BufferXOR::LoadDHExchage(0, 0), 1u);
    EXPECT_EQ(BufferXOR::LoadDHExchage(0x12340000, 0x5678), Pow128(5, 0x12345678));
}

TEST_F(BufferXORTest, ClientKeysComeFromTheSystemInRange) {
    std::vector<std::uint32_t> seen;
    for (int i = 0; i < 16; ++i) {
        BufferXOR::generateClientRandomKey();
        EXPECT_LT(BufferXOR::CLIENT_RANDOM_KEY_LOW, 0x7FFFFFFFu);
        EXPECT_LT(BufferXOR::CLIENT_RANDOM_KEY_HIGH, 0x7FFFFFFFu);
        seen.push_back(BufferXOR::CLIENT_RANDOM_KEY_LOW);
        seen.push_back(BufferXOR::CLIENT_RANDOM_KEY_HIGH);
    }
    std::sort(seen.begin(), seen.end());
    // unique only drops neighbours, hence the sort. At least 25 of the 32 keys must differ, which
    // tolerates a chance repeat but not a constant source.
    EXPECT_GT(std::unique(seen.begin(), seen.end()) - seen.begin(), 24);
}

}  // namespace
}  // namespace Framework
