/*
 * Exercises a dictionary that keeps several values per key in linked-list nodes and hands out a
 * key's run as a span closed by a terminal node. Walk turns a span into a vector, so that contents
 * and order are compared together. Several tests take a span or an enumerator first and change the
 * dictionary afterwards, to pin down which changes make the earlier object stale. The last test
 * replays seeded random steps against a std::map of vectors.
 */
#include "framework/collections/maps/MultiDictionary.h"
#include "support/CollectionWalks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <vector>

namespace Framework {
namespace {

using Testing::Walk;

// Keys 7 and 8 hold 7: [1, 2, 4] and 8: [3], added interleaved.
struct MultiDictionaryFixture : ::testing::Test {
    MultiDictionaryFixture() {
        dict.Add(7, 1);
        dict.Add(7, 2);
        dict.Add(8, 3);
        dict.Add(7, 4);
    }
    MultiDictionary<int, int> dict;
};

TEST_F(MultiDictionaryFixture, KeepsEachKeysValuesInOrderOfAddition) {
    // Count is the number of keys, not of values: four additions under two keys give 2.
    EXPECT_EQ(dict.Count(), 2);
    EXPECT_EQ(Walk(dict[7]), (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(Walk(dict[8]), (std::vector<int>{3}));
    EXPECT_EQ(dict[7].Count(), 3);
    EXPECT_TRUE(dict.Contains(7));
    EXPECT_TRUE(dict.Contains(7, 4));
    // 3 is held, but under key 8, so a pair lookup has to stay inside the run of its own key.
    EXPECT_FALSE(dict.Contains(7, 3));
    EXPECT_FALSE(dict.Contains(9, 0));
    LinkedListSpan<int> span;
    EXPECT_TRUE(dict.TryGetValue(8, span));
    EXPECT_EQ(Walk(span), (std::vector<int>{3}));
}

TEST_F(MultiDictionaryFixture, RemovingValuesMovesTheStartAndDropsEmptiedKeys) {
    const LinkedListSpan<int> before = dict[7];
    // 1 is the first node of the run, so the entry for 7 has to move its start on to 2.
    EXPECT_TRUE(dict.Remove(7, 1));
    EXPECT_EQ(Walk(dict[7]), (std::vector<int>{2, 4}));
    // The span taken earlier began at the removed value: it is stale now.
    EXPECT_THROW(Walk(before), InvalidOperationException);

    EXPECT_TRUE(dict.Remove(7, 4));  // not the first: the entry stays as it was
    EXPECT_EQ(Walk(dict[7]), (std::vector<int>{2}));
    // Taken while 2 is the sole value left, so that the terminal can still be reached through this
    // span once the key is gone.
    const LinkedListSpan<int> last = dict[7];
    EXPECT_TRUE(dict.Remove(7, 2));
    EXPECT_FALSE(dict.Contains(7));
    EXPECT_EQ(dict.Count(), 1);
    EXPECT_EQ(last.Terminal()->List(), nullptr);  // the key's terminal went too
    EXPECT_EQ(Walk(dict[8]), (std::vector<int>{3}));
}

TEST_F(MultiDictionaryFixture, RemoveTakesOneOccurrenceAndAnswersFalseForMisses) {
    dict.Add(8, 3);
    dict.Add(8, 5);
    EXPECT_FALSE(dict.Remove(7, 5));
    EXPECT_FALSE(dict.Remove(9, 1));
    // Key 8 runs 3, 3, 5 here; one call takes a single 3 and leaves 3, 5.
    EXPECT_TRUE(dict.Remove(8, 3));
    EXPECT_EQ(Walk(dict[8]), (std::vector<int>{3, 5}));
}

TEST_F(MultiDictionaryFixture, RemoveAllLeavesNoNodeOfTheKey) {
    const LinkedListSpan<int> seven = dict[7];
    std::vector<LinkedList<int>::NodePtr> nodes;
    // The terminal is compared after the push, so it is collected too, and the loop stops there
    // instead of following Next() beyond the key's own nodes.
    for (auto node = seven.First(); node; node = node->Next()) {
        nodes.push_back(node);
        if (node == seven.Terminal()) break;
    }
    ASSERT_EQ(nodes.size(), 4u);  // 1, 2, 4 and the key's terminal
    EXPECT_FALSE(dict.RemoveAll(9));
    EXPECT_TRUE(dict.RemoveAll(7));
    for (const auto& node : nodes) EXPECT_EQ(node->List(), nullptr);
    EXPECT_EQ(dict.Count(), 1);
    EXPECT_EQ(Walk(dict[8]), (std::vector<int>{3}));
    // A removed key can come back, and its new run starts from nothing: 9 alone, without 1, 2 or
    // 4.
    dict.Add(7, 9);
    EXPECT_EQ(Walk(dict[7]), (std::vector<int>{9}));
}

TEST(MultiDictionaryTest, AbsentKeyGivesTheEmptySpan) {
    MultiDictionary<int, int> dict;
    const LinkedListSpan<int> span = dict[42];
    EXPECT_FALSE(span.IsValid());
    EXPECT_EQ(span.Count(), 0);
    EXPECT_FALSE(span.Contains(0));
    // A try block instead of EXPECT_THROW, because the message is checked as well; FAIL covers the
    // case where nothing is thrown.
    try {
        Walk(span);
        FAIL() << "walked the empty span";
    } catch (const FrameworkException& e) {
        EXPECT_STREQ(e.what(), "Range is invalid.");
    }
    LinkedListSpan<int> out;
    EXPECT_FALSE(dict.TryGetValue(42, out));
    EXPECT_FALSE(out.IsValid());
    EXPECT_FALSE(dict.RemoveAll(42));
}

TEST_F(MultiDictionaryFixture, EnumeratesKeysWithTheirSpans) {
    std::map<int, std::vector<int>> seen;
    // Collected in a std::map, so the check does not depend on the order in which the dictionary
    // yields its keys.
    auto e = dict.GetEnumerator();
    while (e.MoveNext()) seen[e.Current().first] = Walk(e.Current().second);
    EXPECT_EQ(seen, (std::map<int, std::vector<int>>{{7, {1, 2, 4}}, {8, {3}}}));
    EXPECT_FALSE(e.MoveNext());
    e.Reset();
    int keys = 0;
    while (e.MoveNext()) ++keys;
    EXPECT_EQ(keys, 2);

    // A new key writes the dictionary: the walk fails at its next step. A
    // value for a present key writes only the list: the walk goes on.
    auto walk = dict.GetEnumerator();
    // With two keys, one step leaves one key ahead. That is why the step after Add(7, 5) must
    // still answer true.
    ASSERT_TRUE(walk.MoveNext());
    dict.Add(7, 5);
    EXPECT_TRUE(walk.MoveNext());
    dict.Add(10, 1);
    EXPECT_THROW(walk.MoveNext(), InvalidOperationException);

    int pairs = 0;
    // Key 7 holds 1, 2, 4, 5 and keys 8 and 10 hold one value each: 4 + 1 + 1 = 6.
    for (const auto& [key, span] : dict) pairs += span.Count();
    EXPECT_EQ(pairs, 6);
}

TEST_F(MultiDictionaryFixture, CurrentOffAnElementIsRefused) {
    auto e = dict.GetEnumerator();
    // Current is refused in three places: before the first step, after the last one, and again
    // after Reset, which puts the enumerator back before the first key.
    EXPECT_THROW(e.Current(), InvalidOperationException);
    while (e.MoveNext()) {
    }
    EXPECT_THROW(e.Current(), InvalidOperationException);
    e.Reset();
    EXPECT_THROW(e.Current(), InvalidOperationException);
    ASSERT_TRUE(e.MoveNext());
    EXPECT_TRUE(dict.Contains(e.Current().first));
}

TEST(MultiDictionaryTest, ClearEmptiesAndStaysUsable) {
    MultiDictionary<int, int> dict;
    dict.Add(1, 1);
    const LinkedListSpan<int> held = dict[1];
    dict.Clear();
    EXPECT_EQ(dict.Count(), 0);
    // A span whose key was cleared away throws even for Count, unlike the span of an absent key,
    // which answers 0.
    EXPECT_THROW(held.Count(), InvalidOperationException);
    dict.Add(1, 2);
    EXPECT_EQ(Walk(dict[1]), (std::vector<int>{2}));
}

// Seeded operations against a map of vectors; every key's run is compared
// after each step.
TEST(MultiDictionaryTest, AgreesWithAMapOfVectorsOnSeededOperations) {
    std::mt19937 rng(11);
    MultiDictionary<int, int> dict;
    std::map<int, std::vector<int>> model;
    for (int step = 0; step < 3000; ++step) {
        // Eight keys and five values are few enough that duplicates, misses and emptied keys come
        // up often.
        const int key = static_cast<int>(rng() % 8);
        const int value = static_cast<int>(rng() % 5);
        // Three draws in five add, one removes a value, and one removes a whole key a quarter of
        // the time, so runs get the chance to grow.
        switch (rng() % 5) {
            case 0: {
                auto it = model.find(key);
                bool removed = false;
                if (it != model.end()) {
                    // std::find picks the first occurrence, and the later run comparison holds the
                    // dictionary to the same choice: 2, 1, 2 without 2 must read 1, 2 and not 2,
                    // 1.
                    auto pos = std::find(it->second.begin(), it->second.end(), value);
                    if (pos != it->second.end()) {
                        it->second.erase(pos);
                        removed = true;
                        if (it->second.empty()) model.erase(it);
                    }
                }
                ASSERT_EQ(dict.Remove(key, value), removed);
                break;
            }
            case 1:
                if (rng() % 4 == 0) {
                    ASSERT_EQ(dict.RemoveAll(key), model.erase(key) == 1);
                }
                break;
            default:
                dict.Add(key, value);
                model[key].push_back(value);
        }
        ASSERT_EQ(dict.Count(), static_cast<int>(model.size()));
        for (int k = 0; k < 8; ++k) {
            auto it = model.find(k);
            ASSERT_EQ(dict.Contains(k), it != model.end());
            if (it != model.end()) {
                ASSERT_EQ(Walk(dict[k]), it->second);
            }
        }
    }
}

}  // namespace
}  // namespace Framework
