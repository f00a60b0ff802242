/*
 * Checks a linked list whose pairs can also be reached by key, through its pushes, pops, keyed
 * calls and walks. Most tests start from one three-pair fixture, which gtest builds anew for each
 * test, and compare a whole walk, gathered as (index, key, value) tuples, with the expected order.
 * A wrong link, position or value therefore fails the same comparison.
 */
#include "framework/collections/lists/MappedLinkedList.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace Framework {
namespace {

using Visit = std::tuple<int, int, int>;  // index, key, value

// The callback returns true to keep the walk going; false would end it after the first pair.
std::vector<Visit> Forward(const MappedLinkedList<int, int>& list) {
    std::vector<Visit> visits;
    list.Foreach([&](int i, int k, int v) {
        visits.emplace_back(i, k, v);
        return true;
    });
    return visits;
}

// Positions still count from the front, so three pairs come back as 2, 1, 0.
std::vector<Visit> Backward(const MappedLinkedList<int, int>& list) {
    std::vector<Visit> visits;
    list.ForeachBack([&](int i, int k, int v) {
        visits.emplace_back(i, k, v);
        return true;
    });
    return visits;
}

// PushBack(1, 10), PushBack(2, 20), PushFront(3, 30): 3, 1, 2.
struct MappedLinkedListFixture : ::testing::Test {
    MappedLinkedListFixture() {
        list.PushBack(1, 10);
        list.PushBack(2, 20);
        list.PushFront(3, 30);
    }
    MappedLinkedList<int, int> list;
};

TEST_F(MappedLinkedListFixture, WalksInBothDirectionsWithPositions) {
    EXPECT_EQ(Forward(list), (std::vector<Visit>{{0, 3, 30}, {1, 1, 10}, {2, 2, 20}}));
    EXPECT_EQ(Backward(list), (std::vector<Visit>{{2, 2, 20}, {1, 1, 10}, {0, 3, 30}}));
    EXPECT_EQ(list.Head(), 30);
    EXPECT_EQ(list.Tail(), 20);
    EXPECT_EQ(list.Count(), 3);
}

TEST_F(MappedLinkedListFixture, DuplicatePushesAreRefusedAndSetUpdatesInPlace) {
    EXPECT_FALSE(list.PushBack(1, 99));
    EXPECT_FALSE(list.PushFront(1, 99));
    EXPECT_EQ(list.GetByKey(1), 10);
    // Key 1 is present, so its value changes where it stands, at index 1. Key 4 is absent, so the
    // next call appends it at index 3.
    list.SetByKey(1, 99);
    list.SetByKey(4, 40);
    EXPECT_EQ(Forward(list), (std::vector<Visit>{{0, 3, 30}, {1, 1, 99}, {2, 2, 20}, {3, 4, 40}}));
    // An absent key reads as the default value, 0 for int, which a stored 0 would also give; Has
    // tells the two apart.
    EXPECT_EQ(list.GetByKey(5), 0);
    EXPECT_FALSE(list.Has(5));
}

TEST_F(MappedLinkedListFixture, PopsAndRemovalsKeepMapAndListTogether) {
    EXPECT_EQ(list.PopFront(), 30);
    EXPECT_FALSE(list.Has(3));
    EXPECT_EQ(list.PopBack(), 20);
    EXPECT_FALSE(list.RemoveByKey(7));
    // Key 1 is the last pair left after both pops, so the calls below run on an empty list and
    // answer with defaults.
    EXPECT_TRUE(list.RemoveByKey(1));
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.PopBack(), 0);
    EXPECT_EQ(list.PopFront(), 0);
    EXPECT_EQ(list.Head(), 0);
    EXPECT_EQ(list.Tail(), 0);
    EXPECT_TRUE(list.PushBack(1, 11));  // the key is free again
    list.Clear();
    EXPECT_FALSE(list.Has(1));
    EXPECT_TRUE(Forward(list).empty());
}

TEST_F(MappedLinkedListFixture, WalksFollowTheLinksAsTheyAreAtEachStep) {
    struct Case {
        const char* name;
        std::function<bool(MappedLinkedList<int, int>&, int key)> onVisit;
        std::vector<int> visitedKeys;
    };
    // RemoveByKey returns true for the visited key, so the third walk ends because its pair is
    // gone, not because the callback asked to stop. In the last case, removing 1 while at 3 links
    // 3 to 2, and the walk goes 3, 2.
    const Case cases[] = {
        {"false stops at once", [](auto&, int) { return false; }, {3}},
        {"a pair pushed at the back is visited",
         [](auto& l, int key) { return key != 2 || l.PushBack(5, 50); }, {3, 1, 2, 5}},
        {"removing the visited pair ends the walk", [](auto& l, int key) { return l.RemoveByKey(key); }, {3}},
        {"removing the next pair skips it", [](auto& l, int key) { return key != 3 || l.RemoveByKey(1); }, {3, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MappedLinkedList<int, int> l;
        l.PushBack(3, 30);
        l.PushBack(1, 10);
        l.PushBack(2, 20);
        std::vector<int> visited;
        l.Foreach([&](int, int key, int) {
            // Recorded before onVisit runs, so the pair at which a walk stops still counts as
            // visited.
            visited.push_back(key);
            return c.onVisit(l, key);
        });
        EXPECT_EQ(visited, c.visitedKeys);
    }
}

// A unique_ptr cannot be copied, so this also requires pushes and pops to move the value through.
TEST(MappedLinkedListTest, PopHandsBackTheStoredValue) {
    MappedLinkedList<std::string, std::unique_ptr<int>> list;
    list.PushBack("a", std::make_unique<int>(1));
    list.PushBack("b", std::make_unique<int>(2));
    auto popped = list.PopFront();
    ASSERT_TRUE(popped);
    EXPECT_EQ(*popped, 1);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_FALSE(list.Has("a"));
}

}  // namespace
}  // namespace Framework
