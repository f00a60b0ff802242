/*
 * Checks the reading of ints and floats from text against tables, where an entry without a value
 * stands for a FormatException. A last test sends random floats through the writer and the reader
 * and compares their bits.
 */
#include "framework/utility/NumberFormat.h"

#include "framework/base/Exceptions.h"
#include "support/Throws.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>

namespace Framework::Utility {
namespace {

using Testing::MessageOf;

TEST(NumberFormatTest, ReadsIntsLikeTheInvariantCulture) {
    struct Case {
        const char* text;
        std::optional<int> expected;  // none: a format error
    };
    // Whitespace is skipped at the ends but not between digits. The lowest int comes from
    // numeric_limits because the literal 2147483648 does not fit an int before the minus is
    // applied.
    const Case cases[] = {
        {" 42\t", 42},  {"\v\f-3\r\n", -3}, {"+7", 7},           {"-0", 0},
        {"007", 7},     {"", {}},           {"4 2", {}},         {"0x10", {}},
        {"1.5", {}},    {"abc", {}},        {"+", {}},           {"--1", {}},
        {"2147483647", 2147483647},         {"-2147483648", std::numeric_limits<int>::min()},
        {"2147483648", {}}, {"-2147483649", {}}, {"99999999999999999999", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.text + "'");
        if (c.expected) {
            EXPECT_EQ(NumberFormat::ParseInt(c.text), *c.expected);
        } else {
            EXPECT_THROW(NumberFormat::ParseInt(c.text), FormatException);
        }
    }
    EXPECT_EQ(MessageOf<FormatException>([] { NumberFormat::ParseInt("x"); }),
              "Input string was not in a correct format.");
    // Malformed and out-of-range text raise the same exception type, so only the message tells
    // them apart.
    EXPECT_EQ(MessageOf<FormatException>([] { NumberFormat::ParseInt("2147483648"); }),
              "Value was either too large or too small for an Int32.");
}

TEST(NumberFormatTest, ReadsFloatsLikeTheInvariantCulture) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* text;
        std::optional<float> expected;
    };
    // Commas before the decimal point are dropped wherever they stand after a digit, so "0,5"
    // reads as 05, which is 5. A leading comma or one after the point is an error. Values beyond
    // the float range become infinity, and those too small become 0.
    const Case cases[] = {
        {" 1.5 ", 1.5f},   {"1,000.5", 1000.5f}, {"-2.5e3", -2500.0f}, {".5", 0.5f},          {"5.", 5.0f},
        {"+1E-2", 0.01f},  {"0,5", 5.0f},        {"1e39", inf},        {"-1e99999999", -inf}, {"1e-50", 0.0f},
        {"Infinity", inf}, {"-infinity", -inf},  {"\v2\f", 2.0f},      {"", {}},              {".", {}},
        {"1.2.3", {}},     {",5", {}},           {"1e", {}},           {"1.5f", {}},          {"- 1", {}},
        {"one", {}},       {"1.5,0", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.text + "'");
        if (c.expected) {
            EXPECT_EQ(NumberFormat::ParseFloat(c.text), *c.expected);
        } else {
            EXPECT_THROW(NumberFormat::ParseFloat(c.text), FormatException);
        }
    }
    // NaN is not equal to itself, so it cannot stand in the table.
    EXPECT_TRUE(std::isnan(NumberFormat::ParseFloat("NaN")));
    EXPECT_TRUE(std::isnan(NumberFormat::ParseFloat(" -nan ")));
}

// What the writer writes, the reader reads back bit for bit.
TEST(NumberFormatTest, FloatsWrittenReadBackExactly) {
    std::mt19937 rng(7);
    for (int i = 0; i < 20000; ++i) {
        // Random bit patterns also reach subnormal numbers and extreme exponents, which random
        // values from a plain range would rarely hit.
        const float value = std::bit_cast<float>(static_cast<std::uint32_t>(rng()));
        if (std::isnan(value)) continue;
        std::string text;
        NumberFormat::AppendFloat(text, value, {});
        SCOPED_TRACE(text);
        // Compares bits, because 0 and -0 are equal as floats.
        ASSERT_EQ(std::bit_cast<std::uint32_t>(NumberFormat::ParseFloat(text)), std::bit_cast<std::uint32_t>(value));
    }
}

}  // namespace
}  // namespace Framework::Utility
