/*
 * Checks StackOnlyReadOnlyHashSet, a view over a HashSet: comparisons with sequences first, then
 * live membership, copying and iterators that go stale. The sets are named variables that outlive
 * their views, since the views read them in place.
 */
#include "framework/collections/views/StackOnlyReadOnlyHashSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

namespace Framework::Extensions::Collections {
namespace {

TEST(StackOnlyReadOnlyHashSetTest, ComparesWithSequences) {
    HashSet<int> set{1, 2, 3};
    const StackOnlyReadOnlyHashSet<int> view = set;
    using V = std::vector<int>;
    struct Case {
        V other;
        bool subset, properSubset, superset, properSuperset, overlaps, equals;
    };
    // Repeats in the sequence must not count. {3, 3, 2, 1, 1} has five entries but equals the set,
    // and {2, 2} holds one distinct element, which makes the set a proper superset.
    const Case cases[] = {
        {{1, 2, 3}, true, false, true, false, true, true},
        {{3, 3, 2, 1, 1}, true, false, true, false, true, true},
        {{1, 2, 3, 4}, true, true, false, false, true, false},
        {{1, 2}, false, false, true, true, true, false},
        {{2, 2}, false, false, true, true, true, false},
        {{4, 5}, false, false, false, false, false, false},
        {{}, false, false, true, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.other));
        EXPECT_EQ(view.IsSubsetOf(c.other), c.subset);
        EXPECT_EQ(view.IsProperSubsetOf(c.other), c.properSubset);
        EXPECT_EQ(view.IsSupersetOf(c.other), c.superset);
        EXPECT_EQ(view.IsProperSupersetOf(c.other), c.properSuperset);
        EXPECT_EQ(view.Overlaps(c.other), c.overlaps);
        EXPECT_EQ(view.SetEquals(c.other), c.equals);
    }
    HashSet<int> empty;
    const StackOnlyReadOnlyHashSet<int> emptyView = empty;
    EXPECT_TRUE(emptyView.IsSubsetOf(V{}));
    EXPECT_TRUE(emptyView.IsProperSubsetOf(V{1}));
    EXPECT_TRUE(emptyView.SetEquals(V{}));
}

TEST(StackOnlyReadOnlyHashSetTest, LiveMembershipCopyAndWalk) {
    HashSet<int> set{1};
    const StackOnlyReadOnlyHashSet<int> view = set;
    set.Add(5);
    EXPECT_EQ(view.Count(), 2);
    EXPECT_TRUE(view.Contains(5));

    std::array<int, 3> target{};
    view.CopyTo(target, 1);
    // A hash set promises no order, so the copied part is sorted before comparing. Sorting starts
    // at index 1 to leave the untouched slot 0 out of it.
    std::sort(target.begin() + 1, target.end());
    EXPECT_EQ(target, (std::array<int, 3>{0, 1, 5}));
    // Two elements from index 2 need four slots, and the array has three.
    EXPECT_THROW(view.CopyTo(target, 2), ArgumentException);

    auto it = view.begin();
    set.Remove(1);
    EXPECT_THROW(++it, InvalidOperationException);
}

}  // namespace
}  // namespace Framework::Extensions::Collections
