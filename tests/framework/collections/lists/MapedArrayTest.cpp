/*
 * Tests a sequence of key-value pairs with unique keys that grows and shrinks at both ends and can
 * be looked up by key or by position. Positions count from the front, so work at the front
 * renumbers the pairs behind it. Lookups and pops that find nothing return a default value and do
 * not throw; null keys do throw. A random run repeats the operations on a std::deque and compares
 * the two after each step.
 */
#include "framework/collections/lists/MapedArray.h"
#include "support/CollectionWalks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace Framework::DataStruct {
namespace {

using Testing::Triples;
using Testing::Walk;

TEST(MapedArrayTest, PushesAtBothEndsAndLooksUp) {
    MapedArray<int, int> array;
    EXPECT_TRUE(array.PushBack(1, 10));
    EXPECT_TRUE(array.PushBack(2, 20));
    // Pushing at the front moves keys 1 and 2 from positions 0 and 1 to 1 and 2.
    EXPECT_TRUE(array.PushFront(3, 30));
    EXPECT_EQ(Walk(array), (Triples{{0, 3, 30}, {1, 1, 10}, {2, 2, 20}}));
    EXPECT_EQ(array.Head(), 30);
    EXPECT_EQ(array.Tail(), 20);
    EXPECT_EQ(array.Length(), 3);
    // With one argument SetByKey and SetByIndex read a value; only SetByIndex with a second
    // argument writes.
    EXPECT_EQ(array.SetByKey(1), 10);
    // An absent key gives 0, which a stored 0 would give too; Contains can tell them apart.
    EXPECT_EQ(array.SetByKey(9), 0);
    for (const auto& [index, expected] : std::vector<std::pair<int, int>>{{0, 30}, {2, 20}, {3, 0}, {5, 0}, {-1, 0}})
        EXPECT_EQ(array.SetByIndex(index), expected) << index;

    // A key already present is refused at either end and keeps its old value and position.
    EXPECT_FALSE(array.PushBack(1, 11));
    EXPECT_FALSE(array.PushFront(1, 11));
    EXPECT_EQ(array.SetByKey(1), 10);
    EXPECT_EQ(array.Length(), 3);

    array.SetByIndex(1, 15);
    EXPECT_EQ(array.SetByKey(1), 15);
    EXPECT_EQ(array.SetByIndex(1), 15);
    // Writes outside the range are dropped silently. Position 3 equals the length and does not
    // append.
    array.SetByIndex(3, 99);
    array.SetByIndex(-1, 99);
    EXPECT_EQ(Walk(array), (Triples{{0, 3, 30}, {1, 1, 15}, {2, 2, 20}}));

    EXPECT_EQ(array.PopFront(), 30);
    EXPECT_FALSE(array.Contains(3));
    // With the front gone, key 1 has moved from position 1 to 0.
    EXPECT_EQ(array.SetByIndex(0), 15);
    EXPECT_EQ(array.PopBack(), 20);
    EXPECT_FALSE(array.Contains(2));
    EXPECT_EQ(array.PopBack(), 15);
    // Both pops may be called on an empty array, and both give 0.
    EXPECT_EQ(array.PopBack(), 0);
    EXPECT_EQ(array.PopFront(), 0);
    EXPECT_EQ(array.Head(), 0);
    EXPECT_EQ(array.Tail(), 0);
    EXPECT_TRUE(array.PushFront(3, 31));  // a popped key is free again
}

TEST(MapedArrayTest, ForeachFollowsTheCurrentLength) {
    MapedArray<int, int> array;
    for (int k = 0; k < 3; ++k) array.PushBack(k, k * 10);
    int calls = 0;
    // The comma counts the call and then returns false, which ends the walk after one pair.
    array.Foreach([&](int, int, int) { return ++calls, false; });
    EXPECT_EQ(calls, 1);

    Triples seen;
    array.Foreach([&](int index, int key, int value) {
        seen.emplace_back(index, key, value);
        // The pushed pair would be visited at index 3, but the next step pops it before the walk
        // gets there.
        if (index == 0) array.PushBack(7, 70);
        if (index == 1) array.PopBack();  // the pair just pushed
        return true;
    });
    EXPECT_EQ(seen, (Triples{{0, 0, 0}, {1, 1, 10}, {2, 2, 20}}));

    seen.clear();
    array.Foreach([&](int index, int key, int value) {
        seen.emplace_back(index, key, value);
        // The index still advances while the pairs shift down. After index 0 the array holds keys
        // 1 and 2, so index 1 shows key 2; one pair is then left and index 2 is past the end. Key
        // 1 is skipped.
        array.PopFront();
        return true;
    });
    EXPECT_EQ(seen, (Triples{{0, 0, 0}, {1, 2, 20}}));
}

TEST(MapedArrayTest, NullKeysAreRefused) {
    MapedArray<std::shared_ptr<int>, int> array;
    EXPECT_THROW(array.PushBack(nullptr, 1), ArgumentNullException);
    EXPECT_THROW(array.PushFront(nullptr, 1), ArgumentNullException);
    // Even a plain query refuses a null key and does not just answer false.
    EXPECT_THROW(array.Contains(nullptr), ArgumentNullException);
    EXPECT_EQ(array.Length(), 0);
}

TEST(MapedArrayTest, MatchesADeque) {
    for (const unsigned seed : {31u, 32u, 33u}) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        MapedArray<int, std::string> array;
        std::deque<std::pair<int, std::string>> model;
        const auto find = [&](int key) {
            return std::find_if(model.begin(), model.end(), [&](const auto& p) { return p.first == key; });
        };
        for (int step = 0; step < 4000; ++step) {
            // Only 24 possible keys, so the length stays at 24 or below and pushes often meet a
            // key that is already there.
            const int key = static_cast<int>(rng() % 24);
            const std::string value = std::to_string(rng() % 1000);
            // Runs from -2 to 27, which covers positions before the front and beyond the largest
            // possible length.
            const int index = static_cast<int>(rng() % 30) - 2;
            const bool inRange = index >= 0 && index < static_cast<int>(model.size());
            switch (rng() % 7) {
            case 0: {
                // Looked up in the model before either side changes, because a push is expected to
                // succeed exactly when the key is new.
                const bool fresh = find(key) == model.end();
                ASSERT_EQ(array.PushBack(key, value), fresh);
                if (fresh) model.emplace_back(key, value);
                break;
            }
            case 1: {
                const bool fresh = find(key) == model.end();
                ASSERT_EQ(array.PushFront(key, value), fresh);
                if (fresh) model.emplace_front(key, value);
                break;
            }
            case 2:
                ASSERT_EQ(array.PopFront(), model.empty() ? "" : model.front().second);
                if (!model.empty()) model.pop_front();
                break;
            case 3:
                ASSERT_EQ(array.PopBack(), model.empty() ? "" : model.back().second);
                if (!model.empty()) model.pop_back();
                break;
            case 4:
                array.SetByIndex(index, value);
                if (inRange) model[static_cast<std::size_t>(index)].second = value;
                break;
            // Two of the seven values land here and only read, comparing lookups by key and by
            // position, hits and misses alike.
            default: {
                auto it = find(key);
                ASSERT_EQ(array.Contains(key), it != model.end());
                ASSERT_EQ(array.SetByKey(key), it == model.end() ? "" : it->second);
                ASSERT_EQ(array.SetByIndex(index), inRange ? model[static_cast<std::size_t>(index)].second : "");
            }
            }
            ASSERT_EQ(array.Length(), static_cast<int>(model.size()));
            ASSERT_EQ(array.Head(), model.empty() ? "" : model.front().second);
            ASSERT_EQ(array.Tail(), model.empty() ? "" : model.back().second);
        }
        std::vector<std::pair<int, std::string>> walked;
        array.Foreach([&](int index, int key, const std::string& value) {
            // The walk must number the pairs from 0 without gaps.
            EXPECT_EQ(index, static_cast<int>(walked.size()));
            walked.emplace_back(key, value);
            return true;
        });
        // Copied into a vector because a deque cannot be compared with one directly.
        const std::vector<std::pair<int, std::string>> expected(model.begin(), model.end());
        ASSERT_EQ(walked, expected);
    }
}

}  // namespace
}  // namespace Framework::DataStruct
