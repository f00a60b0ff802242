/*
 * Runs one table of names through Packages::IsValidName, valid and invalid alike, and prints the
 * name of a failing case.
 */
#include "platform/packages/Names.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PackageNames, LettersOfAnyScriptDigitsAndThreeMarksInSlashParts) {
    // The NUL case gives its length, 5, since a plain literal would end at the NUL and test just
    // "nul". Literals are split before "b" and "x" where a hex escape would otherwise run on or
    // read badly. 512 letters pass and 513 fail, which pins the limit.
    const std::pair<std::string, bool> cases[] = {
        {"UI/icons", true},
        {"a.b_c-d/0", true},
        {"Ébène/日本語/Ελληνικά/𐐷", true},
        {"UI/icons.v2.png", true},
        {"", false},
        {"/UI", false},
        {"UI/", false},
        {"UI//icons", false},
        {"./UI", false},
        {"UI/..", false},
        {"../secret", false},
        {"UI/../../x", false},
        {"UI\\..\\x", false},
        {"with space", false},
        {"colon:name", false},
        {std::string("nul\0x", 5), false},
        {"tab\tx", false},
        {"\xC0\xAF", false},              // overlong '/'
        {"a\xE2\x88\x95" "b", false},     // division slash
        {"a\xEF\xBC\x8F" "b", false},     // full-width solidus
        {"a\xE2\x80\xA4" "b", false},     // one-dot leader
        {"\xEF\xBB\xBF" "x", false},      // byte-order mark
        {"a\xFF", false},
        {std::string(512, 'a'), true},
        {std::string(513, 'a'), false},
    };
    for (const auto& [name, valid] : cases) EXPECT_EQ(Packages::IsValidName(name), valid) << name;
}

}  // namespace
