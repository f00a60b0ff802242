/*
 * Exercises LinkedHashSet from the outside: order of first addition, comparisons, in-place
 * algebra, calls that pass the set to itself, null elements, copying and capacity. Contents are
 * read back through Items, which walks the set's iterators, so an assertion on Items checks order
 * as well as membership. SetOf fills its sets through UnionWith, so a fault in that method also
 * surfaces in tests of other members. Two tables of worked cases fix the rules, then a seeded
 * random run compares the same operations with the standard algorithms over std::set.
 */
#include "framework/collections/sets/LinkedHashSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace Framework {
namespace {

template <class T>
std::vector<T> Items(const LinkedHashSet<T>& set) {
    return std::vector<T>(set.begin(), set.end());
}

// Adding through UnionWith turns the list's order into the set's order, and a repeated value keeps
// its first place.
LinkedHashSet<int> SetOf(std::initializer_list<int> items) {
    LinkedHashSet<int> set;
    set.UnionWith(items);
    return set;
}

TEST(LinkedHashSetTest, KeepsTheOrderOfFirstAddition) {
    LinkedHashSet<std::string> set;
    EXPECT_TRUE(set.Add("a"));
    EXPECT_TRUE(set.Add("b"));
    EXPECT_TRUE(set.Add("c"));
    EXPECT_FALSE(set.Add("a"));
    EXPECT_EQ(Items(set), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(set.Remove("b"));
    EXPECT_FALSE(set.Remove("b"));
    // A removed element gives up its place, so b comes back after c and not between a and c.
    set.Add("b");
    EXPECT_EQ(Items(set), (std::vector<std::string>{"a", "c", "b"}));
    EXPECT_TRUE(set.Contains("c"));
    EXPECT_FALSE(set.Contains("z"));
    EXPECT_EQ(set.Count(), 3);
    EXPECT_FALSE(set.IsReadOnly());
    set.Clear();
    EXPECT_EQ(set.Count(), 0);
    EXPECT_TRUE(Items(set).empty());
}

TEST(LinkedHashSetTest, ComparesAgainstTheDistinctElementsOfOther) {
    const LinkedHashSet<int> set = SetOf({1, 2});
    struct Case {
        std::vector<int> other;
        bool subset, superset, properSubset, properSuperset, overlaps, equals;
    };
    // The other side is a plain vector and may repeat values. {1, 1} has two entries but one
    // distinct element, so {1, 2} is a proper superset of it; comparing raw lengths would get that
    // row wrong. {2, 1, 1} equals the set for the same reason.
    const Case cases[] = {
        {{1, 1}, false, true, false, true, true, false},
        {{2, 1, 1}, true, true, false, false, true, true},
        {{1, 1, 3}, false, false, false, false, true, false},
        {{1, 2, 3}, true, false, true, false, true, false},
        {{1, 2}, true, true, false, false, true, true},
        {{}, false, true, false, true, false, false},
        {{3, 4}, false, false, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.other));
        EXPECT_EQ(set.IsSubsetOf(c.other), c.subset);
        EXPECT_EQ(set.IsSupersetOf(c.other), c.superset);
        EXPECT_EQ(set.IsProperSubsetOf(c.other), c.properSubset);
        EXPECT_EQ(set.IsProperSupersetOf(c.other), c.properSuperset);
        EXPECT_EQ(set.Overlaps(c.other), c.overlaps);
        EXPECT_EQ(set.SetEquals(c.other), c.equals);
    }
    // With nothing in the set, even an empty sequence contains it, and one element in the other
    // side already makes the relation proper.
    const LinkedHashSet<int> empty;
    EXPECT_TRUE(empty.IsSubsetOf(std::vector<int>{}));
    EXPECT_TRUE(empty.IsProperSubsetOf(std::vector<int>{5}));
    EXPECT_TRUE(set.SetEquals(set));
}

TEST(LinkedHashSetTest, ChangingAlgebraKeepsTheSetsOrder) {
    struct Case {
        const char* name;
        // A lambda without captures converts to this function pointer, and the pointer's parameter
        // types settle what auto means in it.
        void (*apply)(LinkedHashSet<int>&, const std::vector<int>&);
        std::vector<int> other;
        std::vector<int> expected;
    };
    // The start is {1, 2, 3}. Symmetric except with {4, 2, 5, 4} drops the shared 2 and appends 4
    // and 5 once; the second 4 must not toggle the first one out again. Union leaves 1 in place
    // and appends 5 before 4, as the other side lists them. Intersect with {3, 1, 7} yields 1
    // before 3, which is the set's order and not the argument's.
    const Case cases[] = {
        {"symmetric except", [](auto& s, const auto& o) { s.SymmetricExceptWith(o); }, {4, 2, 5, 4}, {1, 3, 4, 5}},
        {"union", [](auto& s, const auto& o) { s.UnionWith(o); }, {5, 1, 4}, {1, 2, 3, 5, 4}},
        {"except", [](auto& s, const auto& o) { s.ExceptWith(o); }, {2, 9, 2}, {1, 3}},
        {"intersect", [](auto& s, const auto& o) { s.IntersectWith(o); }, {3, 1, 7}, {1, 3}},
        {"intersect with nothing", [](auto& s, const auto& o) { s.IntersectWith(o); }, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The operations change the set in place, so a row needs its own copy of the start.
        LinkedHashSet<int> set = SetOf({1, 2, 3});
        c.apply(set, c.other);
        EXPECT_EQ(Items(set), c.expected);
    }
}

// The algebra agrees with the std::set_* algorithms on random sets; the
// resulting order is checked against the set's own order rules.
TEST(LinkedHashSetTest, AgreesWithTheStdSetAlgorithms) {
    // A fixed seed gives the same rounds on every run, so a failing round can be reproduced.
    std::mt19937 rng(3);
    auto randomVector = [&] {
        // Lengths run from 0 to 23 and values from 0 to 31, a range narrow enough for repeats and
        // shared values; empty vectors can occur too.
        std::vector<int> v(rng() % 24);
        for (int& x : v) x = static_cast<int>(rng() % 32);
        return v;
    };
    for (int round = 0; round < 300; ++round) {
        const std::vector<int> mine = randomVector();
        const std::vector<int> other = randomVector();
        // std::set supplies the ascending order that the algorithms require and drops repeats, so
        // their results are those of true sets.
        const std::set<int> a(mine.begin(), mine.end());
        const std::set<int> b(other.begin(), other.end());
        // The algorithms emit ascending values while the set yields its own order, so membership
        // is compared on a sorted copy.
        auto sorted = [](const LinkedHashSet<int>& s) {
            auto items = Items(s);
            std::sort(items.begin(), items.end());
            return items;
        };
        auto fresh = [&] {
            LinkedHashSet<int> s;
            s.UnionWith(mine);
            return s;
        };
        std::vector<int> expected;

        LinkedHashSet<int> u = fresh();
        u.UnionWith(other);
        std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(expected));
        ASSERT_EQ(sorted(u), expected);

        // back_inserter appends, so the previous operation's result has to be cleared first.
        expected.clear();
        LinkedHashSet<int> i = fresh();
        i.IntersectWith(other);
        std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(expected));
        ASSERT_EQ(sorted(i), expected);

        expected.clear();
        LinkedHashSet<int> d = fresh();
        d.ExceptWith(other);
        std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(expected));
        ASSERT_EQ(sorted(d), expected);

        expected.clear();
        LinkedHashSet<int> x = fresh();
        x.SymmetricExceptWith(other);
        std::set_symmetric_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(expected));
        ASSERT_EQ(sorted(x), expected);
        // Own survivors first in their order, then the newcomers in first-occurrence order.
        std::vector<int> order;
        for (int v : Items(fresh()))
            if (!b.count(v)) order.push_back(v);
        // The search through order skips repeats. With mine {1, 2} and other {4, 2, 4}, the loop
        // above leaves {1}, 2 is skipped as shared, and 4 is appended once, giving {1, 4}.
        for (int v : other)
            if (!a.count(v) && std::find(order.begin(), order.end(), v) == order.end()) order.push_back(v);
        ASSERT_EQ(Items(x), order);

        const LinkedHashSet<int> s = fresh();
        const bool includesAB = std::includes(b.begin(), b.end(), a.begin(), a.end());
        const bool includesBA = std::includes(a.begin(), a.end(), b.begin(), b.end());
        ASSERT_EQ(s.IsSubsetOf(other), includesAB);
        ASSERT_EQ(s.IsSupersetOf(other), includesBA);
        // Sizes come from the std::sets and not the vectors, so repeats don't count. Once
        // inclusion holds, a difference in size is what makes it proper.
        ASSERT_EQ(s.IsProperSubsetOf(other), includesAB && a.size() < b.size());
        ASSERT_EQ(s.IsProperSupersetOf(other), includesBA && a.size() > b.size());
        ASSERT_EQ(s.SetEquals(other), a == b);
        // i still holds the intersection computed above, and two sets overlap exactly when that is
        // not empty.
        ASSERT_EQ(s.Overlaps(other), i.Count() != 0);
    }
}

TEST(LinkedHashSetTest, WalksFailOnceTheSetChanged) {
    LinkedHashSet<int> set = SetOf({1, 2, 3});
    auto it = set.begin();
    set.Add(4);
    // Dereferencing is enough to trigger the check; the iterator need not be advanced first.
    EXPECT_THROW(*it, InvalidOperationException);

    // Given itself, ExceptWith removes the first element and then fails.
    EXPECT_THROW(set.ExceptWith(set), InvalidOperationException);
    // The failed call does not roll back: 1 was already removed when the walk noticed the change,
    // and it stays removed.
    EXPECT_EQ(Items(set), (std::vector<int>{2, 3, 4}));

    // Intersecting or comparing with itself reads it whole first.
    set.IntersectWith(set);
    EXPECT_EQ(Items(set), (std::vector<int>{2, 3, 4}));
    // Every element is on both sides, so nothing survives.
    set.SymmetricExceptWith(set);
    EXPECT_TRUE(Items(set).empty());
}

TEST(LinkedHashSetTest, NullElementsAreNeverMembers) {
    LinkedHashSet<std::shared_ptr<int>> set;
    auto one = std::make_shared<int>(1);
    set.Add(one);
    EXPECT_FALSE(set.Contains(nullptr));
    EXPECT_THROW(set.Add(nullptr), ArgumentNullException);
    EXPECT_THROW(set.Remove(nullptr), ArgumentNullException);
    // The null counts as a distinct element that the set cannot hold. So the set is neither equal
    // to this vector nor a superset of it, yet it is a proper subset. The comparisons answer where
    // Add and Remove throw.
    const std::vector<std::shared_ptr<int>> withNull{one, nullptr};
    EXPECT_FALSE(set.SetEquals(withNull));
    EXPECT_FALSE(set.IsSupersetOf(withNull));
    EXPECT_TRUE(set.IsProperSubsetOf(withNull));
    // The null comes second. Working element by element would have removed one before reaching it
    // and left Count at 0.
    EXPECT_THROW(set.SymmetricExceptWith(withNull), ArgumentNullException);
    EXPECT_EQ(set.Count(), 1);  // refused before any change
}

TEST(LinkedHashSetTest, CopyToAndCapacity) {
    LinkedHashSet<int> set = SetOf({3, 1, 2});
    std::vector<int> array(4, 0);
    set.CopyTo(array, 1);
    EXPECT_EQ(array, (std::vector<int>{0, 3, 1, 2}));
    // Three elements starting at index 2 need five slots, and the array has four.
    EXPECT_THROW(set.CopyTo(array, 2), ArgumentException);
    EXPECT_THROW(LinkedHashSet<int>(-1), ArgumentOutOfRangeException);
    LinkedHashSet<int> sized(64);
    EXPECT_TRUE(sized.Add(1));
}

}  // namespace
}  // namespace Framework
