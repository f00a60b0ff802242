/*
 * Checks Text::Format by comparing its output with literal expected strings, from placeholder
 * syntax through value kinds to numeric specifiers. The table tests format all their rows first
 * and compare them afterwards. The later tests cover what a table cannot: independence from the
 * process locale, bad formats that are logged and handed back, null arguments that raise, and two
 * threads formatting at once. Colour and Point stand for caller-defined types, one with a name
 * lookup and one with its own formatter.
 */
#include "framework/log/LogLevel.h"
#include "framework/base/Exceptions.h"
#include "framework/base/Type.h"
#include "framework/utility/Text.h"
#include "support/RecordingLogHelper.h"
#include "support/ScopedLocale.h"
#include "support/Throws.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <any>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using Framework::Testing::MessageOf;

namespace TextTestNs {

// Zero and everything above 2 have no name, which lets a test cast 7 to Colour and expect the
// digits "7".
enum class Colour { Red = 1, Green = 2 };
std::string_view EnumName(Colour colour) noexcept {
    switch (colour) {
    case Colour::Red: return "Red";
    case Colour::Green: return "Green";
    }
    // Reached by values outside the enumerators, such as 7. The empty view means "no name", and
    // ValuesOfEveryKind expects the number in its place.
    return {};
}

struct Point {
    int x;
    int y;
};

}  // namespace TextTestNs

namespace Framework::Utility {
// This specialization must be declared before the first Format call that takes a Point, because a
// specialization declared after its implicit instantiation makes the program ill-formed.
template <>
struct TextFormatter<TextTestNs::Point> {
    static inline int calls = 0;
    static void Append(std::string& out, const TextTestNs::Point& p, std::string_view specifier) {
        ++calls;
        // Lets a test raise an error from inside a custom formatter.
        // BadFormatsComeBackUnchangedAfterOneReport expects this message in the log and "{0:fail}"
        // as the result.
        if (specifier == "fail") throw FormatException("point cannot do that");
        // Formats again from inside a format: the outer text must survive.
        out += Text::Format("({0}, {1})", p.x, p.y);
    }
};
}  // namespace Framework::Utility

namespace Framework::Utility {
namespace {

using TextTestNs::Colour;
using TextTestNs::Point;

// Both strings are complete once the table is built, so an exception from one Format call ends the
// test before any row is compared.
struct Case {
    std::string expected;
    std::string actual;
};

// A positive width pads on the left and a negative one on the right, so 42 in width 5 gets three
// spaces. Width is a minimum: "abc" in width 2 stays whole. It counts characters, not bytes, so
// "ü" in width 3 gets two spaces although UTF-8 stores it in two bytes.
TEST(TextTest, PlaceholderGrammar) {
    const std::vector<Case> cases = {
        {"5", Text::Format("{0}", 5)},
        {"pkg.asset", Text::Format("{0}.{1}", "pkg", std::string("asset"))},
        {"b a b", Text::Format("{1} {0} {1}", "a", "b")},
        {"{7}", Text::Format("{{{0}}}", 7)},
        {"{}", Text::Format("{{}}")},
        {"[   42]", Text::Format("[{0,5}]", 42)},
        {"[42   ]", Text::Format("[{0,-5}]", 42)},
        {"[    3.14]", Text::Format("[{0,8:F2}]", 3.14159)},
        {"[  42]", Text::Format("[{0 , 4}]", 42)},
        {"[abc]", Text::Format("[{0,2}]", "abc")},
        {"[  ü]", Text::Format("[{0,3}]", "ü")},
        {"1 2 3 4 5", Text::Format("{0} {1} {2} {3} {4}", 1, 2, 3, 4, 5)},
    };
    for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected);
}

// Null pointers, an empty optional and an empty any all print as nothing. The 8-bit integers must
// print as numbers although they are character types in C++, while a real char prints as its
// letter.
TEST(TextTest, ValuesOfEveryKind) {
    const std::string text = "txt";
    const char* none = nullptr;
    const std::vector<Case> cases = {
        {"True False", Text::Format("{0} {1}", true, false)},
        {"[]", Text::Format("[{0}]", nullptr)},
        {"[]", Text::Format("[{0}]", none)},
        {"[]", Text::Format("[{0}]", std::optional<int>())},
        {"[4]", Text::Format("[{0}]", std::optional<int>(4))},
        {"[]", Text::Format("[{0}]", std::any())},
        {"5 x 2.5 True", Text::Format("{0} {1} {2} {3}", std::any(5), std::any(std::string("x")), std::any(2.5), std::any(true))},
        {"txt c", Text::Format("{0} {1}", text, 'c')},
        {"Green 2", Text::Format("{0} {0:D}", Colour::Green)},
        {"7", Text::Format("{0}", static_cast<Colour>(7))},
        {"Warning", Text::Format("{0}", LogLevel::Warning)},
        {"-5 250", Text::Format("{0} {1}", std::int8_t{-5}, std::uint8_t{250})},
        {"18446744073709551615", Text::Format("{0}", std::numeric_limits<std::uint64_t>::max())},
        {"-9223372036854775808", Text::Format("{0}", std::numeric_limits<std::int64_t>::min())},
        {"at (1, 2)!", Text::Format("at {0}!", Point{1, 2})},
        {"Framework.FormatException", Text::Format("{0}", Framework::TypeOf<FormatException>())},
    };
    for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected);
}

// The D precision counts digits without the sign, so -42 with D4 is "-0042". X follows the
// argument's own width: -1 gives eight F digits as an int but two as an int8_t. A comma after the
// last digit placeholder divides by 1000, turning 1234567 into 1234.567 and then "1,235". A second
// section replaces the minus sign, so -5 becomes "(5)".
TEST(TextTest, IntegerSpecifiers) {
    const std::vector<Case> cases = {
        {"0042", Text::Format("{0:D4}", 42)},
        {std::string(99, '0'), Text::Format("{0:D99}", 0)},
        {"-0042", Text::Format("{0:D4}", -42)},
        {"-42", Text::Format("{0:D}", -42)},
        {"1700000000000", Text::Format("{0:D}", std::int64_t{1700000000000})},
        {"FF", Text::Format("{0:X}", 255)},
        {"00ff", Text::Format("{0:x4}", 255)},
        {"FFFFFFFF", Text::Format("{0:X}", -1)},
        {"FF", Text::Format("{0:X}", std::int8_t{-1})},
        {"1234.00", Text::Format("{0:F}", 1234)},
        {"1,234,567", Text::Format("{0:N0}", 1234567)},
        {"-1,234.50", Text::Format("{0:N2}", -1234.5)},
        {"1,234.000", Text::Format("{0:N3}", 1234u)},
        {"05", Text::Format("{0:00}", 5)},
        {"123", Text::Format("{0:00}", 123)},
        {"007", Text::Format("{0:000}", 7)},
        {"", Text::Format("{0:#}", 0)},
        {"0", Text::Format("{0:0}", 0)},
        {"1,234,567", Text::Format("{0:#,##0}", 1234567)},
        {"-12", Text::Format("{0:00}", -12)},
        {"[12]", Text::Format("{0:[00]}", 12)},
        {"1,235", Text::Format("{0:#,##0,}", 1234567)},
        {"(5)", Text::Format("{0:0;(0)}", -5)},
        {"zero", Text::Format("{0:0;(0);zero}", 0)},
    };
    for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected);
}

// The double nearest 1.005 lies slightly below it, hence "1.00", while 0.125 is an exact tie and
// rounds away from zero to "0.13". Without a specifier, doubles switch to exponents at 1E+15 and
// floats at 1E+07. Negative zero keeps its sign there, but -0.001 rounded by "0.00" loses it.
TEST(TextTest, FloatingPointSpecifiers) {
    const std::vector<Case> cases = {
        {"3.14", Text::Format("{0:F2}", 3.14159)},
        {"2.00", Text::Format("{0:F}", 2.0)},
        {"1.00", Text::Format("{0:F2}", 1.005)},
        {"-0.50", Text::Format("{0:F2}", -0.5)},
        {"3", Text::Format("{0:F0}", 2.71828)},
        {"1,234,567.89", Text::Format("{0:N}", 1234567.891)},
        {"0.1", Text::Format("{0}", 0.1)},
        {"2", Text::Format("{0}", 2.0)},
        {"0.3333333333333333", Text::Format("{0}", 1.0 / 3.0)},
        {"123456789012345", Text::Format("{0}", 123456789012345.0)},
        {"1E+15", Text::Format("{0}", 1e15)},
        {"1.5E+300", Text::Format("{0}", 1.5e300)},
        {"0.0001", Text::Format("{0}", 0.0001)},
        {"1E-05", Text::Format("{0}", 0.00001)},
        {"-0", Text::Format("{0}", -0.0)},
        {"0.1", Text::Format("{0}", 0.1f)},
        {"1234567", Text::Format("{0}", 1234567.0f)},
        {"1E+07", Text::Format("{0}", 1e7f)},
        {"NaN Infinity -Infinity", Text::Format("{0} {1} {2}", std::nan(""), std::numeric_limits<double>::infinity(),
                                 -std::numeric_limits<double>::infinity())},
        {"1.5", Text::Format("{0:0.##}", 1.5)},
        {"2", Text::Format("{0:0.##}", 2.0)},
        {"0.13", Text::Format("{0:0.00}", 0.125)},
        {"05.50", Text::Format("{0:00.00}", 5.5)},
        {"25%", Text::Format("{0:0%}", 0.25)},
        {"(1.3)", Text::Format("{0:0.0;(0.0)}", -1.25)},
        {"0.00", Text::Format("{0:0.00}", -0.001)},
        {"1.2346E+05", Text::Format("{0:G5}", 123456.0)},
    };
    for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected);
}

TEST(TextTest, IgnoresTheProcessLocale) {
    Testing::ScopedLocale german("de_DE.UTF-8");
    // German swaps the roles of comma and point in numbers. Without the locale the comparison
    // below would pass and prove nothing.
    ASSERT_TRUE(german.Active()) << "the locale de_DE.UTF-8 is missing; scripts/install-deps.sh generates it";
    EXPECT_EQ(Text::Format("{0} {1:F2} {2:N0}", 1.5, 2.25, 1234567), "1.5 2.25 1,234,567");
}

// The recorder has to exist before the first bad format, since the final check compares the whole
// list of reports.
TEST(TextTest, BadFormatsComeBackUnchangedAfterOneReport) {
    Testing::ScopedRecordingLog log;
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"{1}", "Index (zero based) must be greater than or equal to zero and less than the size of the argument list."},
        {"{0", "Input string was not in a correct format."},
        {"{0}}", "Input string was not in a correct format."},
        {"a}b", "Input string was not in a correct format."},
        {"{x}", "Input string was not in a correct format."},
        {"{ 0}", "Input string was not in a correct format."},
        {"{0,}", "Input string was not in a correct format."},
        {"{0:a{b}", "Input string was not in a correct format."},
        {"{0:Q}", "Format specifier was invalid."},
        {"{0:F100}", "Format specifier was invalid."},
    };
    // One argument is passed, so index 1 is already out of range.
    for (const auto& [format, message] : cases) {
        EXPECT_EQ(Text::Format(format, 5), format);
    }
    EXPECT_EQ(Text::Format("{0:D}", 2.5), "{0:D}");
    EXPECT_EQ(Text::Format("{0:fail}", Point{1, 2}), "{0:fail}");
    std::vector<std::string> expected;
    for (const auto& entry : cases) expected.push_back(entry.second);
    expected.push_back("Format specifier was invalid.");
    expected.push_back("point cannot do that");
    // Equality of the full lists demands exactly one report per bad call, in call order.
    EXPECT_EQ(log.Sink().Exceptions(), expected);
}

// Unlike a malformed format, a null format or null array raises to the caller.
TEST(TextTest, NullFormatAndNullArrayRaise) {
    EXPECT_EQ(MessageOf([] { Text::Format(std::string_view(), 1); }), "Format is invalid.");
    // With both arguments null, the format is the one reported.
    EXPECT_EQ(MessageOf([] { Text::Format(std::string_view(), static_cast<const std::vector<std::any>*>(nullptr)); }),
              "Format is invalid.");
    // The cast gives the null its pointer type, so it is taken as a missing argument array and not
    // as a single null value, which would print as nothing.
    EXPECT_EQ(MessageOf([] { Text::Format("{0}", static_cast<const std::vector<std::any>*>(nullptr)); }),
              "Args is invalid.");
    const std::vector<std::any> args = {std::any(1), std::any(std::string("two")), std::any()};
    EXPECT_EQ(Text::Format("{0}-{1}-{2}", &args), "1-two-");
    // An empty array is valid as long as the format has no placeholders.
    const std::vector<std::any> empty;
    EXPECT_EQ(Text::Format("plain", &empty), "plain");
}

TEST(TextThreads, ThreadsFormatInTheirOwnBuilders) {
    constexpr int kRounds = 5000;
    // Each thread gets its own failure list, so the lists need no lock.
    auto work = [](std::string name, std::vector<std::string>* failures) {
        for (int i = 0; i < kRounds; ++i) {
            std::string text = Text::Format("{0}.{1}:{2,6:F1}", name, i, i * 0.5);
            std::string expected = name + "." + std::to_string(i) + ":";
            std::string number = Text::Format("{0:F1}", i * 0.5);
            // Rebuilds the width of 6 by hand. For i = 3, "1.5" gets three spaces. The size test
            // keeps the unsigned subtraction from wrapping.
            expected += std::string(number.size() < 6 ? 6 - number.size() : 0, ' ') + number;
            if (text != expected) failures->push_back(text);
        }
    };
    std::vector<std::string> a;
    std::vector<std::string> b;
    std::thread first(work, "package", &a);
    std::thread second(work, "asset", &b);
    // Both joins must come before the lists are read, because the threads write to them until they
    // end.
    first.join();
    second.join();
    EXPECT_TRUE(a.empty());
    EXPECT_TRUE(b.empty());
}

}  // namespace
}  // namespace Framework::Utility
