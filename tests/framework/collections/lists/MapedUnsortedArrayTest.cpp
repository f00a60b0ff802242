/*
 * Tests a collection of key-value pairs with unique keys that removes a pair by moving the last
 * one into its place. Positions are therefore not stable: a removal can give another key a new
 * position, and lookups by key have to follow it. Pushing and setting a new key append at the end,
 * while setting a known key leaves its position alone. A random run checks this against a vector
 * that is searched linearly and shrinks by the same rule.
 */
#include "framework/collections/lists/MapedUnsortedArray.h"
#include "support/CollectionWalks.h"

#include <gtest/gtest.h>

#include <algorithm>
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

TEST(MapedUnsortedArrayTest, RemovalMovesTheLastPairIntoTheGap) {
    MapedUnsortedArray<int, int> array;
    for (int k = 1; k <= 3; ++k) EXPECT_TRUE(array.PushBack(k, k * 10));
    EXPECT_FALSE(array.PushBack(2, 99));
    // Key 1 leaves position 0 and the last pair, key 3, takes it over, while key 2 stays at
    // position 1.
    EXPECT_EQ(array.RemoveByKey(1), 10);
    EXPECT_EQ(Walk(array), (Triples{{0, 3, 30}, {1, 2, 20}}));
    EXPECT_EQ(array.GetByIndex(0), 30);
    EXPECT_EQ(array.GetByKey(3), 30);
    EXPECT_EQ(array.RemoveByKey(3), 30);  // its moved position was recorded
    EXPECT_EQ(Walk(array), (Triples{{0, 2, 20}}));

    array.PushBack(4, 40);
    array.PushBack(5, 50);
    EXPECT_EQ(array.RemoveByIndex(2), 50);  // the last position: nothing moves
    EXPECT_EQ(Walk(array), (Triples{{0, 2, 20}, {1, 4, 40}}));
    // Two pairs are left, so position 2 is the first one past the end; a miss returns 0 and
    // removes nothing.
    for (int bad : {-1, 2, 100}) EXPECT_EQ(array.RemoveByIndex(bad), 0) << bad;
    EXPECT_EQ(array.RemoveByKey(9), 0);
    EXPECT_EQ(array.Length(), 2);

    EXPECT_EQ(array.Head(), 20);
    EXPECT_EQ(array.Tail(), 40);
    EXPECT_EQ(array.PopBack(), 40);
    EXPECT_FALSE(array.Contains(4));
    array.Clear();
    EXPECT_EQ(array.Length(), 0);
    // Clear has to forget the keys as well as the pairs.
    EXPECT_FALSE(array.Contains(2));
    EXPECT_EQ(array.PopBack(), 0);
    EXPECT_EQ(array.Head(), 0);
    EXPECT_EQ(array.Tail(), 0);
}

TEST(MapedUnsortedArrayTest, SettersKeepOrAppendPositions) {
    MapedUnsortedArray<int, int> array;
    array.PushBack(1, 10);
    array.PushBack(2, 20);
    // An unknown key is appended, here at position 2. The second call finds it there and replaces
    // 40 with 41 without adding a pair.
    array.SetByKey(4, 40);
    EXPECT_EQ(array.GetByIndex(2), 40);
    array.SetByKey(4, 41);
    EXPECT_EQ(array.GetByIndex(2), 41);
    EXPECT_EQ(array.Length(), 3);
    EXPECT_TRUE(array.SetByIndex(0, 11));
    EXPECT_EQ(array.GetByKey(1), 11);
    // SetByIndex never appends: position 3 equals the length and is refused like the others, with
    // false as the answer.
    for (int bad : {9, 3, -1}) EXPECT_FALSE(array.SetByIndex(bad, 5)) << bad;
    EXPECT_EQ(array.GetByIndex(3), 0);
    EXPECT_EQ(array.GetByKey(7), 0);
    EXPECT_EQ(Walk(array), (Triples{{0, 1, 11}, {1, 2, 20}, {2, 4, 41}}));

    int calls = 0;
    array.Foreach([&](int, int, int) { return ++calls, false; });
    EXPECT_EQ(calls, 1);

    // Removing the pair being visited brings the last one to this position,
    // and the walk moves past it.
    Triples seen;
    array.Foreach([&](int index, int key, int value) {
        seen.emplace_back(index, key, value);
        // Key 4 moves from position 2 to 0, behind the walk, so it is never visited. Two pairs
        // remain and the walk ends after index 1.
        if (index == 0) array.RemoveByIndex(0);
        return true;
    });
    EXPECT_EQ(seen, (Triples{{0, 1, 11}, {1, 2, 20}}));
}

TEST(MapedUnsortedArrayTest, NullKeysAreRefused) {
    MapedUnsortedArray<std::shared_ptr<int>, int> array;
    EXPECT_THROW(array.PushBack(nullptr, 1), ArgumentNullException);
    EXPECT_THROW(array.SetByKey(nullptr, 1), ArgumentNullException);
    // Removal refuses a null key too, and does not treat it as one that is merely absent.
    EXPECT_THROW(array.RemoveByKey(nullptr), ArgumentNullException);
    EXPECT_EQ(array.Length(), 0);
}

// The model: a plain vector searched linearly, removal by swapping in the last.
TEST(MapedUnsortedArrayTest, MatchesAModel) {
    for (const unsigned seed : {41u, 42u, 43u}) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        MapedUnsortedArray<int, std::string> array;
        std::vector<std::pair<int, std::string>> model;
        const auto find = [&](int key) {
            return std::find_if(model.begin(), model.end(), [&](const auto& p) { return p.first == key; });
        };
        // Expects a valid position. The value is copied out first because the next line overwrites
        // it; for the last position the pair is assigned to itself and then dropped.
        const auto removeAt = [&](std::size_t i) {
            std::string value = model[i].second;
            model[i] = model.back();
            model.pop_back();
            return value;
        };
        for (int step = 0; step < 4000; ++step) {
            // Few keys and up to 24 pairs mean that both hits and misses are frequent; index runs
            // from -2 to 27 for the same reason.
            const int key = static_cast<int>(rng() % 24);
            const std::string value = std::to_string(rng() % 1000);
            const int index = static_cast<int>(rng() % 30) - 2;
            const bool inRange = index >= 0 && index < static_cast<int>(model.size());
            // This iterator is good only until the model changes, so each case finishes with it
            // before adding or removing.
            auto found = find(key);
            switch (rng() % 8) {
            case 0:
                ASSERT_EQ(array.PushBack(key, value), found == model.end());
                if (found == model.end()) model.emplace_back(key, value);
                break;
            case 1:
                array.SetByKey(key, value);
                if (found == model.end())
                    model.emplace_back(key, value);
                else
                    found->second = value;
                break;
            case 2:
                // removeAt changes the model inside the assertion. ASSERT_EQ evaluates each
                // argument once, so exactly one pair goes, and since the two sides touch different
                // containers their order does not matter.
                ASSERT_EQ(array.RemoveByKey(key), found == model.end() ? "" : removeAt(static_cast<std::size_t>(found - model.begin())));
                break;
            case 3:
                ASSERT_EQ(array.RemoveByIndex(index), inRange ? removeAt(static_cast<std::size_t>(index)) : "");
                break;
            case 4:
                ASSERT_EQ(array.PopBack(), model.empty() ? "" : removeAt(model.size() - 1));
                break;
            case 5:
                // The result tells whether the position existed, and only then is the model
                // written.
                ASSERT_EQ(array.SetByIndex(index, value), inRange);
                if (inRange) model[static_cast<std::size_t>(index)].second = value;
                break;
            default:
                ASSERT_EQ(array.Contains(key), found != model.end());
                ASSERT_EQ(array.GetByKey(key), found == model.end() ? "" : found->second);
                ASSERT_EQ(array.GetByIndex(index), inRange ? model[static_cast<std::size_t>(index)].second : "");
                // Three of the eight values reach this branch, so over 4000 steps the collection
                // is cleared about 25 times and has to refill from empty.
                if (rng() % 60 == 0) {
                    array.Clear();
                    model.clear();
                }
            }
            ASSERT_EQ(array.Length(), static_cast<int>(model.size()));
        }
        std::vector<std::pair<int, std::string>> walked;
        array.Foreach([&](int, int key, const std::string& value) {
            walked.emplace_back(key, value);
            return true;
        });
        // Compares order as well as contents, so a pair moved to the wrong gap fails even if
        // lookups by key still find it.
        ASSERT_EQ(walked, model);
    }
}

}  // namespace
}  // namespace Framework::DataStruct
