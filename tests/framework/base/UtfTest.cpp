#include "framework/base/Utf.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace Framework {
namespace {

TEST(UtfTest, Utf16Lengths) {
    struct Case {
        const char* text;
        std::size_t units;
        std::size_t codePoints;
    };
    const Case cases[] = {
        {"", 0, 0},
        {"abc", 3, 3},
        {"\xE4\xB8\xAD\xE6\x96\x87", 2, 2},               // CJK: two BMP characters
        {"\xF0\x9F\x98\x80", 2, 1},                       // emoji: a surrogate pair
        {"a\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", 5, 3},      // thumbs up with skin tone
        {"\xC3\xA9", 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Utf16Length(c.text), c.units);
        EXPECT_EQ(CodePointCount(c.text), c.codePoints);
        EXPECT_EQ(Utf8ToUtf16(c.text).size(), c.units);
        EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(c.text)), c.text);
    }
}

TEST(UtfTest, IllFormedInputBecomesReplacement) {
    struct Case {
        std::string in;
        std::string out;
    };
    const std::string r = "\xEF\xBF\xBD";
    const Case cases[] = {
        {"\x80", r},                         // lone continuation
        {"a\xC3", "a" + r},                  // truncated
        {"\xC0\xAF", r + r},                 // overlong lead is invalid by itself
        {"\xED\xA0\x80", r + r + r},         // encoded surrogate
        {"\xF4\x90\x80\x80", r + r + r + r}, // past U+10FFFF
        {"\xE4\xB8x", r + "x"},              // truncated three-byte form: one replacement
        {"\xF0\x9F\x98", r},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SanitizeUtf8(c.in), c.out);
        EXPECT_FALSE(IsValidUtf8(c.in));
    }
    EXPECT_TRUE(IsValidUtf8(r));
}

TEST(UtfTest, LoneSurrogatesInUtf16) {
    std::u16string lone = {u'a', char16_t(0xD83D), u'b', char16_t(0xDE00)};
    EXPECT_EQ(Utf16ToUtf8(lone), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
}

TEST(UtfTest, OffsetOfUtf16Units) {
    std::string s = "a\xF0\x9F\x98\x80" "b";
    EXPECT_EQ(Utf8OffsetOfUtf16(s, 1), 1u);
    EXPECT_EQ(Utf8OffsetOfUtf16(s, 2), 5u);  // inside the pair: past it
    EXPECT_EQ(Utf8OffsetOfUtf16(s, 3), 5u);
    EXPECT_EQ(Utf8OffsetOfUtf16(s, 99), s.size());
}

TEST(UtfTest, TrimTakesAsciiWhiteSpaceOffBothEnds) {
    using namespace std::string_view_literals;
    struct Case {
        std::string_view in;
        std::string_view out;
    };
    const Case cases[] = {
        {"", ""},
        {" \t\n\v\f\r", ""},
        {"\t Name , Module\r\n", "Name , Module"},  // inner space stays
        {"\vx\f", "x"},
        {"x", "x"},
        {"\0x\0"sv, "\0x\0"sv},                      // NUL is not white space
        {"\xC2\xA0x\xC2\xA0", "\xC2\xA0x\xC2\xA0"},  // nor is a no-break space
        {"\x1Fx ", "\x1Fx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.in));
        EXPECT_EQ(Trim(c.in), c.out);
    }
    const std::string_view text = "  abc  ";
    EXPECT_EQ(Trim(text).data(), text.data() + 2) << "a view into the text, not a copy";
}

TEST(UtfTest, EmptyOrWhiteSpaceCountsUnicodeSpacesButNothingElse) {
    using namespace std::string_view_literals;
    struct Case {
        std::string_view text;
        bool blank;
    };
    const Case cases[] = {
        {"", true},
        {" ", true},
        {" \t\r\n\v\f", true},
        {"\xC2\xA0\xE3\x80\x80\xE2\x80\xA8", true},  // no-break, ideographic, line separator
        {"x", false},
        {"  x  ", false},
        {"\0"sv, false},
        {"\xE2\x80\x8B", false},  // a zero-width space is no white space
        {"\xC2", false},            // nor is a broken sequence
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(IsEmptyOrWhiteSpace(c.text), c.blank);
    }
}

}  // namespace
}  // namespace Framework
