/*
 * Checks that a read-only view keeps no copy of the List it is made from: later additions show
 * through it, and its lookups, copies and loops follow the list's own bounds and change checks.
 */
#include "framework/collections/views/StackOnlyReadOnlyList.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace Framework::Extensions::Collections {
namespace {

TEST(StackOnlyReadOnlyListTest, ReadsTheLiveList) {
    List<std::string> groups{"Default", "Popup"};
    const StackOnlyReadOnlyList<std::string> view = groups;
    groups.Add("Top");
    EXPECT_EQ(view.Count(), 3);
    EXPECT_EQ(view.Length(), 3);
    // Callers walk it from the last index down.
    std::vector<std::string> backwards;
    for (int i = view.Count() - 1; i >= 0; --i) backwards.push_back(view[i]);
    EXPECT_EQ(backwards, (std::vector<std::string>{"Top", "Popup", "Default"}));
    EXPECT_TRUE(view.Contains("Popup"));
    EXPECT_EQ(view.IndexOf("Top"), 2);
    EXPECT_EQ(view.IndexOf("None"), -1);
    // With three entries the valid indexes run from 0 to 2, so 3 and -1 lie just outside either
    // end.
    EXPECT_THROW(view[3], ArgumentOutOfRangeException);
    EXPECT_THROW(view[-1], ArgumentOutOfRangeException);
}

TEST(StackOnlyReadOnlyListTest, CopyToFollowsTheListsRules) {
    List<int> numbers{1, 2, 3};
    const StackOnlyReadOnlyList<int> view = numbers;
    std::array<int, 5> target{};
    view.CopyTo(target, 2);
    EXPECT_EQ(target, (std::array<int, 5>{0, 0, 1, 2, 3}));
    // Three items placed from index 3 would need six slots in an array of five.
    EXPECT_THROW(view.CopyTo(target, 3), ArgumentException);
    EXPECT_THROW(view.CopyTo(target, 6), ArgumentException);
    EXPECT_THROW(view.CopyTo(target, -1), ArgumentOutOfRangeException);
}

TEST(StackOnlyReadOnlyListTest, WalkFailsOnItsNextStepAfterTheListChanged) {
    List<int> numbers{1, 2, 3};
    const StackOnlyReadOnlyList<int> view = numbers;
    int seen = 0;
    EXPECT_THROW(
        for (int n : view) {
            seen += n;
            // The removal happens while 1 is handled, so the loop's next step throws before 2 is
            // added and seen stays 1.
            if (n == 1) numbers.RemoveAt(2);
        },
        InvalidOperationException);
    EXPECT_EQ(seen, 1);
}

}  // namespace
}  // namespace Framework::Extensions::Collections
