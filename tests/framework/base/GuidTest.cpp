/*
 * Checks the text form of 64 new GUIDs and that none repeats.
 */
#include "framework/base/Guid.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace Framework {
namespace {

TEST(GuidTest, NewGuidsAreVersionFourInTheHyphenatedFormAndDiffer) {
    // The digit matched by [89ab] carries the variant: its top two bits are 10.
    const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    std::set<std::string> seen;
    for (int i = 0; i < 64; ++i) {
        const std::string guid = NewGuid();
        EXPECT_TRUE(std::regex_match(guid, form)) << guid;
        seen.insert(guid);
    }
    // The set drops duplicates, so one repeat would leave 63.
    EXPECT_EQ(seen.size(), 64u);
}

}  // namespace
}  // namespace Framework
