/*
 * Checks a two-way map in which a key has one value and a value has one key, so storing a pair
 * drops any pair that holds either half. Small scenarios cover replacement, absent and null
 * arguments, walks, and the difference between snapshots and the live inner map. A long seeded run
 * then compares both directions with a boost::bimap.
 */
#include "framework/collections/maps/DoubleMap.h"

#include <boost/bimap.hpp>
#include <boost/bimap/unordered_set_of.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace Framework {
namespace {

// Sorts a copy of the items, so tests can compare contents without relying on the order of Keys or
// Values.
template <class T>
std::vector<T> Sorted(const List<T>& list) {
    std::vector<T> items = list.Items();
    std::sort(items.begin(), items.end());
    return items;
}

TEST(DoubleMapTest, SetReplacesPairsOnEitherSide) {
    DoubleMap<int, int> map;
    map.Set(1, 10);
    map.Set(1, 20);  // same key, new value: the old value leaves
    EXPECT_EQ(map.Count(), 1);
    EXPECT_EQ(map.GetByKey(1), 20);
    EXPECT_FALSE(map.HasValue(10));
    EXPECT_EQ(map.Values().Items(), std::vector<int>{20});

    map.Set(2, 20);  // same value, new key: the old key leaves
    EXPECT_EQ(map.Count(), 1);
    EXPECT_FALSE(map.HasKey(1));
    EXPECT_EQ(map.GetByValue(20), 2);

    map.Set(3, 30);
    // The map holds (2, 20) and (3, 30) here. Both lose a half to the new pair, so the count falls
    // from 2 to 1, and key 3 and value 20 disappear.
    map.Set(2, 30);  // joins the key of one pair and the value of another
    EXPECT_EQ(map.Count(), 1);
    EXPECT_EQ(map.GetByKey(2), 30);
    EXPECT_FALSE(map.HasKey(3));
    EXPECT_FALSE(map.HasValue(20));

    map.Set(2, 30);  // already stored: nothing changes
    EXPECT_EQ(map.Count(), 1);
    // The two directions are counted separately, so a leftover in one cannot hide behind the
    // other.
    EXPECT_EQ(map.GetMap().Count(), 1);
    EXPECT_EQ(map.GetReversedMap().Count(), 1);
}

// An absent key answers with a null handle and an absent value with an empty string. Failed
// removals return false and leave the stored pair alone.
TEST(DoubleMapTest, AbsentKeysAndValuesAnswerDefaults) {
    DoubleMap<std::string, std::shared_ptr<int>> map;
    auto handle = std::make_shared<int>(7);
    map.Set("a", handle);
    EXPECT_EQ(map.GetByKey("zz"), nullptr);
    EXPECT_EQ(map.GetByValue(std::make_shared<int>(7)), "");  // identity, not the pointee
    EXPECT_EQ(map.GetByValue(handle), "a");
    EXPECT_FALSE(map.RemoveByValue(std::make_shared<int>(7)));
    EXPECT_FALSE(map.RemoveByKey("zz"));
    EXPECT_EQ(map.Count(), 1);

    EXPECT_TRUE(map.RemoveByValue(handle));
    EXPECT_EQ(map.Count(), 0);
    EXPECT_FALSE(map.HasKey("a"));
}

TEST(DoubleMapTest, RefusesANullValueWithoutChangingAnything) {
    DoubleMap<int, std::shared_ptr<int>> map;
    auto handle = std::make_shared<int>(1);
    map.Set(1, handle);
    // Key 1 already has a value, so the null check has to come before the old pair is dropped, or
    // the handle would be lost.
    EXPECT_THROW(map.Set(1, nullptr), ArgumentNullException);
    EXPECT_EQ(map.GetByKey(1), handle);
    DoubleMap<std::shared_ptr<int>, int> reversed;
    EXPECT_THROW(reversed.Set(nullptr, 1), ArgumentNullException);
    EXPECT_EQ(reversed.Count(), 0);
}

TEST(DoubleMapTest, ForeachStopsOnFalseAndFailsWhenTheMapChanges) {
    DoubleMap<int, int> map;
    for (int i = 0; i < 4; ++i) map.Set(i, i * 10);
    int calls = 0;
    // ++calls < 1 is already false on the first call, so the walk must end there.
    map.Foreach([&](int, int) { return ++calls < 1; });
    EXPECT_EQ(calls, 1);

    calls = 0;
    map.Foreach([&](int k, int v) {
        EXPECT_EQ(v, k * 10);
        ++calls;
        return true;
    });
    EXPECT_EQ(calls, 4);

    // RemoveByKey returns true for the walked key, so the callback asks to go on and the walk
    // itself has to detect the change.
    EXPECT_THROW(map.Foreach([&](int k, int) { return map.RemoveByKey(k); }), InvalidOperationException);
}

TEST(DoubleMapTest, KeysAndValuesAreSnapshotsAndGetMapIsLive) {
    DoubleMap<int, std::string> map;
    map.Set(1, "one");
    map.Set(2, "two");
    List<int> keys = map.Keys();
    List<std::string> values = map.Values();
    // Stored after the lists were taken, so 3 and "three" must not appear in them.
    map.Set(3, "three");
    EXPECT_EQ(Sorted(keys), (std::vector<int>{1, 2}));
    EXPECT_EQ(Sorted(values), (std::vector<std::string>{"one", "two"}));

    map.GetMap().Set(4, "four");  // bypasses the pairing, as documented
    EXPECT_TRUE(map.HasKey(4));
    EXPECT_FALSE(map.HasValue("four"));
    // The forward side holds four entries and the reversed side three at this point; Clear must
    // empty both.
    map.Clear();
    EXPECT_EQ(map.Count(), 0);
    EXPECT_EQ(map.GetReversedMap().Count(), 0);
}

// The same operations on a boost::bimap of two hashed sides must leave the
// same pairs; both directions are checked after every step.
TEST(DoubleMapTest, AgreesWithBoostBimapOnSeededOperations) {
    using Reference = boost::bimap<boost::bimaps::unordered_set_of<int>, boost::bimaps::unordered_set_of<int>>;
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        DoubleMap<int, int> map;
        Reference reference;
        for (int step = 0; step < 4000; ++step) {
            // With 48 keys and 48 values over 4000 steps, a new pair often collides with stored
            // ones on one side or both.
            const int key = static_cast<int>(rng() % 48);
            const int value = static_cast<int>(rng() % 48);
            switch (rng() % 6) {
                case 0: {
                    auto it = reference.left.find(key);
                    // Taken before the erase, which invalidates the iterator.
                    const bool present = it != reference.left.end();
                    if (present) reference.left.erase(it);
                    ASSERT_EQ(map.RemoveByKey(key), present);
                    break;
                }
                case 1: {
                    auto it = reference.right.find(value);
                    const bool present = it != reference.right.end();
                    if (present) reference.right.erase(it);
                    ASSERT_EQ(map.RemoveByValue(value), present);
                    break;
                }
                case 2:
                    // Clears about once in 300 steps, so the maps have time to fill.
                    if (rng() % 50 == 0) {
                        map.Clear();
                        reference.clear();
                    }
                    break;
                default:
                    // A bimap refuses an insert when either half is taken, so both old pairs go
                    // first to match what Set does. With (1, 5) and (2, 6) stored, setting (1, 6)
                    // erases both and leaves one pair.
                    reference.left.erase(key);
                    reference.right.erase(value);
                    reference.insert(Reference::value_type(key, value));
                    map.Set(key, value);
            }
            ASSERT_EQ(map.Count(), static_cast<int>(reference.size()));
            // Probes the whole range of keys and values. Absence reads as 0, which is also a
            // possible stored number, so presence is asserted before the content.
            for (int probe = 0; probe < 48; ++probe) {
                auto left = reference.left.find(probe);
                ASSERT_EQ(map.HasKey(probe), left != reference.left.end());
                ASSERT_EQ(map.GetByKey(probe), left != reference.left.end() ? left->second : 0);
                auto right = reference.right.find(probe);
                ASSERT_EQ(map.HasValue(probe), right != reference.right.end());
                ASSERT_EQ(map.GetByValue(probe), right != reference.right.end() ? right->second : 0);
            }
        }
    }
}

}  // namespace
}  // namespace Framework
