#include "framework/utility/StringSpan.h"

#include <gtest/gtest.h>

#include <fnmatch.h>

#include <clocale>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace Framework::Utility {
namespace {

std::vector<std::string> AllSplits(std::string_view text, char32_t separator, bool ignoreEmpty) {
    std::vector<std::string> parts;
    std::string_view left = text, part = "unchanged";
    // Bounded: each call consumes at least one byte.
    for (std::size_t guard = 0; guard <= text.size() + 1; ++guard) {
        if (!StringSpan::GetNextSplit(left, part, separator, ignoreEmpty)) {
            EXPECT_TRUE(part.empty());
            EXPECT_TRUE(left.empty());
            return parts;
        }
        parts.emplace_back(part);
    }
    ADD_FAILURE() << "GetNextSplit never returned false";
    return parts;
}

TEST(StringSpanTest, SplitsAtSeparator) {
    struct Case {
        std::string_view text;
        char32_t separator;
        bool ignoreEmpty;
        std::vector<std::string> parts;
    };
    const Case cases[] = {
        {"", ',', false, {}},
        {"", ',', true, {}},
        {"a", ',', false, {"a"}},
        {"a,b", ',', false, {"a", "b"}},
        {"a,,b", ',', false, {"a", "", "b"}},
        {"a,,b", ',', true, {"a", "b"}},
        {"a,b,", ',', false, {"a", "b"}},  // a trailing separator adds no piece
        {"a,", ',', false, {"a"}},
        {",a", ',', false, {"", "a"}},
        {",a", ',', true, {"a"}},
        {",", ',', false, {""}},
        {",", ',', true, {}},
        {",,", ',', false, {"", ""}},
        {",,,", ',', true, {}},
        {",,a,,", ',', true, {"a"}},
        {",,a,,", ',', false, {"", "", "a", ""}},
        // Non-ASCII separators and pieces split on code points, not bytes.
        {"\xE4\xB8\xAD\xEF\xBC\x8C\xE6\x96\x87", U'\uFF0C', false, {"\xE4\xB8\xAD", "\xE6\x96\x87"}},
        {"x\xF0\x9F\x98\x80y\xF0\x9F\x98\x80", U'\U0001F600', false, {"x", "y"}},
        // A separator's lead byte alone does not split.
        {"a\xC3\xA9" "b", U'\u00E8', false, {"a\xC3\xA9" "b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << '"' << c.text << "\" ignoreEmpty=" << c.ignoreEmpty);
        EXPECT_EQ(AllSplits(c.text, c.separator, c.ignoreEmpty), c.parts);
        EXPECT_EQ(StringSpan::GetSplitCount(c.text, c.separator, c.ignoreEmpty), static_cast<int>(c.parts.size()));
    }
}

TEST(StringSpanTest, NextSplitPartsAreViewsIntoTheText) {
    const std::string text = "key=value";
    std::string_view left = text, part;
    ASSERT_TRUE(StringSpan::GetNextSplit(left, part, '=', false));
    EXPECT_EQ(part.data(), text.data());
    EXPECT_EQ(left.data(), text.data() + 4);
}

TEST(StringSpanTest, WildcardMatchCases) {
    struct Case {
        std::string_view text;
        std::string_view pattern;
        bool match;
    };
    const Case cases[] = {
        // A letter then a star: every text that begins with the letter.
        {"a", "a*", true},
        {"abc", "a*", true},
        {"ba", "a*", false},
        {"", "a*", false},
        // A star then a letter: every text that ends with it, no other.
        {"a", "*a", true},
        {"bca", "*a", true},
        {"ab", "*a", false},
        {"aab", "*a", false},
        // A question mark: exactly one character of any kind.
        {"a", "?", true},
        {"*", "?", true},
        {"?", "?", true},
        {"", "?", false},
        {"ab", "?", false},
        {"\xC3\xA9", "?", true},              // two bytes, one code point
        {"\xF0\x9F\x98\x80", "?", true},      // four bytes, one code point
        {"\xF0\x9F\x98\x80", "??", false},
        {"\xE4\xB8\xAD\xE6\x96\x87", "??", true},
        {"x\xF0\x9F\x98\x80y", "x?y", true},
        {"x\xF0\x9F\x98\x80y", "*?y", true},
        {"x\xF0\x9F\x98\x80", "*\xF0\x9F\x98\x80", true},
        // Stars only: every text, the empty one included.
        {"", "*", true},
        {"", "***", true},
        {"anything", "**", true},
        // The empty pattern: only the empty text.
        {"", "", true},
        {"a", "", false},
        // Case and whole-text matching.
        {"A", "a", false},
        {"abc", "ABC", false},
        {"abc", "ab", false},
        {"ab", "abc", false},
        {"abc", "abc", true},
        // A star that must give back what it swallowed.
        {"aaab", "*ab", true},
        {"abcabd", "*abd", true},
        {"abcabd", "a*b*d", true},
        {"abcab", "a*b*d", false},
        {"mississippi", "m*iss*ppi", true},
        {"mississippi", "m*iss*x", false},
        {"ab", "a**b", true},
        {"ab", "a*?*b", false},
        {"axb", "a*?*b", true},
        // Ill-formed bytes are characters of their own and compare exactly.
        {"\x80", "?", true},
        {"\x80", "\x81", false},
        {"\xC3", "\xC3", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << '"' << c.text << "\" vs \"" << c.pattern << '"');
        EXPECT_EQ(StringSpan::WildcardMatch(c.text, c.pattern), c.match);
    }
}

// One symbol of the generated texts, written as UTF-8 for our matcher and as
// one ASCII byte for fnmatch, so that both see the same characters.
struct Symbol {
    std::string_view utf8;
    char ascii;
};

TEST(StringSpanTest, WildcardMatchAgreesWithFnmatch) {
    // The C locale makes fnmatch count bytes; multi-byte code points stand in
    // as single letters on its side.
    ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
    const Symbol textSymbols[] = {{"a", 'a'}, {"b", 'b'}, {".", '.'}, {"/", '/'},
                                  {"\xC3\xA9", 'e'}, {"\xF0\x9F\x98\x80", 'f'}};
    const Symbol patternOnly[] = {{"*", '*'}, {"?", '?'}};

    std::mt19937 random(20240611u);
    const auto build = [&](bool pattern, std::string& utf8, std::string& ascii) {
        const int length = static_cast<int>(random() % 9);
        for (int i = 0; i < length; ++i) {
            const bool wildcard = pattern && random() % 3 == 0;
            const Symbol& s = wildcard ? patternOnly[random() % std::size(patternOnly)]
                                       : textSymbols[random() % std::size(textSymbols)];
            utf8 += s.utf8;
            ascii += s.ascii;
        }
    };

    int matches = 0;
    for (int round = 0; round < 50000; ++round) {
        std::string text, textAscii, pattern, patternAscii;
        build(false, text, textAscii);
        build(true, pattern, patternAscii);
        const bool expected = fnmatch(patternAscii.c_str(), textAscii.c_str(), FNM_NOESCAPE) == 0;
        if (expected) ++matches;
        ASSERT_EQ(StringSpan::WildcardMatch(text, pattern), expected)
            << "text \"" << textAscii << "\" pattern \"" << patternAscii << '"';
    }
    // The generator must reach both answers often enough to mean something.
    EXPECT_GT(matches, 1000);
    EXPECT_LT(matches, 49000);
}

}  // namespace
}  // namespace Framework::Utility
