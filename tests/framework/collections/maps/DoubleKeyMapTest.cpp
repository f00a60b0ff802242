/*
 * Checks a map whose entries are reached by either of two keys, with each key bound to one entry
 * at a time. Small scenarios settle which key pairs Set accepts, how deletion and walks behave
 * from either side, and what a change during a walk does. A seeded run of random operations then
 * compares the map with two std maps that follow the same rules.
 */
#include "framework/collections/maps/DoubleKeyMap.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>

namespace Framework::DataStruct {
namespace {

using Map = DoubleKeyMap<int, std::string, int>;

// Set accepts a pair when both keys are free, or when both already belong to the same entry; the
// second case replaces the value and leaves the length alone. Any other mix is refused.
TEST(DoubleKeyMapTest, SetBindsBothKeysOneToOne) {
    Map map;
    EXPECT_TRUE(map.Set(1, "x", 10));
    EXPECT_EQ(map.getByKey1(1), 10);
    EXPECT_EQ(map.getByKey2("x"), 10);
    EXPECT_EQ(map.length(), 1);
    EXPECT_TRUE(map.Set(1, "x", 20));
    EXPECT_EQ(map.getByKey1(1), 20);
    EXPECT_EQ(map.getByKey2("x"), 20);
    EXPECT_EQ(map.length(), 1);

    struct Case {
        int key1;
        const char* key2;
        bool accepted;
    };
    // Applied in order to the map holding (1, x).
    const Case cases[] = {
        {1, "y", false},  // key1 taken by another binding
        {2, "x", false},  // key2 taken by another binding
        {2, "y", true},   // both free
        {1, "y", false},  // both taken, by different entries
        {2, "y", true},   // both taken, by the same entry
    };
    // The order matters: (2, y) must be stored by the third case before (1, y) can name two
    // different entries and the last case can be an update. The map ends with (1, x) at 20 and (2,
    // y) at 30, so the refused calls left no trace.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key1 << ", " << c.key2);
        EXPECT_EQ(map.Set(c.key1, c.key2, 30), c.accepted);
    }
    EXPECT_EQ(map.length(), 2);
    EXPECT_EQ(map.getByKey1(1), 20);
    EXPECT_EQ(map.getByKey2("y"), 30);
    EXPECT_EQ(map.getByKey1(7), 0);
    EXPECT_EQ(map.getByKey2("none"), 0);
}

// Deletion goes in by one key and is checked through the other, so a binding left behind on the
// opposite side would show. Repeating a deletion returns false.
TEST(DoubleKeyMapTest, DeleteRemovesTheEntryUnderBothKeys) {
    Map map;
    map.Set(1, "x", 10);
    map.Set(2, "y", 20);
    EXPECT_TRUE(map.DeleteByKey2("x"));
    EXPECT_FALSE(map.HasKey1(1));
    EXPECT_FALSE(map.HasKey2("x"));
    EXPECT_FALSE(map.DeleteByKey2("x"));
    EXPECT_TRUE(map.DeleteByKey1(2));
    EXPECT_FALSE(map.HasKey2("y"));
    EXPECT_FALSE(map.DeleteByKey1(2));
    EXPECT_EQ(map.length(), 0);

    // Both keys are free again.
    EXPECT_TRUE(map.Set(1, "y", 5));

    // The entry (1, y) joined halves of two deleted entries; with this one, Clear has two entries
    // to drop from both sides.
    map.Set(3, "z", 6);
    map.Clear();
    EXPECT_EQ(map.length(), 0);
    for (int k : {1, 3}) EXPECT_FALSE(map.HasKey1(k));
    for (const char* k : {"y", "z"}) EXPECT_FALSE(map.HasKey2(k));
}

TEST(DoubleKeyMapTest, WalksVisitEveryEntryByEitherKey) {
    Map map;
    map.Set(1, "x", 10);
    map.Set(2, "y", 20);
    map.Set(3, "z", 30);
    // Sets make the comparison independent of the order in which the walk meets the entries.
    std::set<std::pair<int, int>> byKey1;
    map.Foreach1([&](int key, int value) {
        byKey1.emplace(key, value);
        return true;
    });
    std::set<std::pair<std::string, int>> byKey2;
    map.Foreach2([&](const std::string& key, int value) {
        byKey2.emplace(key, value);
        return true;
    });
    EXPECT_EQ(byKey1, (std::set<std::pair<int, int>>{{1, 10}, {2, 20}, {3, 30}}));
    EXPECT_EQ(byKey2, (std::set<std::pair<std::string, int>>{{"x", 10}, {"y", 20}, {"z", 30}}));

    int calls = 0;
    // The comma operator counts the call and then returns false, so a count of 1 shows that the
    // walk stopped at once.
    map.Foreach1([&](int, int) { return ++calls, false; });
    EXPECT_EQ(calls, 1);
    calls = 0;
    map.Foreach2([&](const std::string&, int) { return ++calls, false; });
    EXPECT_EQ(calls, 1);
}

// The callback makes its change and returns true, so the walk tries to go on. Adding or removing
// entries must then raise InvalidOperationException, while replacing a value, or a call that
// changes nothing, must not.
TEST(DoubleKeyMapTest, ChangesDuringAWalk) {
    struct Case {
        const char* name;
        std::function<void(Map&, int walkedKey)> change;
        bool breaksWalk;
    };
    // "xyz"[k - 1] finds the second key bound to k: k = 2 gives 'y', so Set(2, "y", 99) is an
    // update of the same entry. Set(1, "y", 0) is refused because 1 belongs with x and y with 2.
    const Case cases[] = {
        {"add an entry", [](Map& m, int) { m.Set(9, "n", 0); }, true},
        {"delete the walked entry", [](Map& m, int k) { m.DeleteByKey1(k); }, true},
        {"delete an absent key", [](Map& m, int) { m.DeleteByKey2("none"); }, false},
        {"clear", [](Map& m, int) { m.Clear(); }, true},
        {"change the walked value", [](Map& m, int k) { EXPECT_TRUE(m.Set(k, std::string(1, "xyz"[k - 1]), 99)); }, false},
        {"refused set", [](Map& m, int) { m.Set(1, "y", 0); }, false},
    };
    for (const Case& c : cases) {
        // Both walks must notice a change whichever key it was made through, so each case runs
        // once per walk on a fresh map.
        for (const bool second : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (second ? " (Foreach2)" : " (Foreach1)"));
            Map map;
            map.Set(1, "x", 1);
            map.Set(2, "y", 2);
            map.Set(3, "z", 3);
            bool changed = false;
            // Foreach2 hands over only the second key and the value, so the value carries the
            // first key to the change. The flag limits the change to the first entry met,
            // whichever that is.
            const auto visit = [&](int value) {
                if (!changed) {
                    changed = true;
                    c.change(map, value);  // values equal their first keys
                }
                return true;
            };
            const auto walk = [&] {
                if (second)
                    map.Foreach2([&](const std::string&, int v) { return visit(v); });
                else
                    map.Foreach1([&](int, int v) { return visit(v); });
            };
            if (c.breaksWalk)
                EXPECT_THROW(walk(), InvalidOperationException);
            else
                EXPECT_NO_THROW(walk());
        }
    }
}

// Lookups and deletions refuse a null key too, rather than reporting it as absent.
TEST(DoubleKeyMapTest, NullKeysAreRefused) {
    DoubleKeyMap<std::shared_ptr<int>, int, int> map;
    EXPECT_THROW(map.Set(nullptr, 1, 1), ArgumentNullException);
    EXPECT_THROW(map.HasKey1(nullptr), ArgumentNullException);
    EXPECT_THROW(map.DeleteByKey1(nullptr), ArgumentNullException);
    EXPECT_EQ(map.length(), 0);
}

// Random operations against a pair of std maps kept in step by hand.
TEST(DoubleKeyMapTest, MatchesAModel) {
    for (const unsigned seed : {21u, 22u, 23u}) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        DoubleKeyMap<int, int, int> map;
        std::map<int, std::pair<int, int>> by1;  // key1 -> (key2, value)
        std::map<int, int> by2;                  // key2 -> key1
        for (int step = 0; step < 4000; ++step) {
            // Only 16 choices per key make clashes frequent, so accepted, refused and updating
            // calls to Set all come up often.
            const int k1 = static_cast<int>(rng() % 16);
            const int k2 = static_cast<int>(rng() % 16);
            const int value = static_cast<int>(rng() % 100);
            switch (rng() % 5) {
            case 0:
            case 1: {
                auto a = by1.find(k1);
                auto b = by2.find(k2);
                const bool free = a == by1.end() && b == by2.end();
                // by2 leads back to the first key that owns k2, so comparing it with k1 is enough.
                // With 1 bound to 5 and 2 to 6, Set(1, 6) finds owner 2 and must be refused.
                const bool same = a != by1.end() && b != by2.end() && b->second == k1;
                ASSERT_EQ(map.Set(k1, k2, value), free || same);
                if (free || same) {
                    by1[k1] = {k2, value};
                    by2[k2] = k1;
                }
                break;
            }
            case 2: {
                auto a = by1.find(k1);
                ASSERT_EQ(map.DeleteByKey1(k1), a != by1.end());
                if (a != by1.end()) {
                    // The second key is read out of a, so by2 has to be erased before a is.
                    by2.erase(a->second.first);
                    by1.erase(a);
                }
                break;
            }
            case 3: {
                auto b = by2.find(k2);
                ASSERT_EQ(map.DeleteByKey2(k2), b != by2.end());
                if (b != by2.end()) {
                    // Same order as above: b supplies the first key and must still be valid here.
                    by1.erase(b->second);
                    by2.erase(b);
                }
                break;
            }
            default: {
                auto a = by1.find(k1);
                ASSERT_EQ(map.HasKey1(k1), a != by1.end());
                ASSERT_EQ(map.getByKey1(k1), a == by1.end() ? 0 : a->second.second);
                auto b = by2.find(k2);
                ASSERT_EQ(map.HasKey2(k2), b != by2.end());
                // The lookup in by1 runs only when b was found, so its operator[] finds an
                // existing entry and does not insert one.
                ASSERT_EQ(map.getByKey2(k2), b == by2.end() ? 0 : by1[b->second].second);
                // About one step in 500 clears everything, which leaves the maps time to fill up
                // again in between.
                if (rng() % 100 == 0) {
                    map.Clear();
                    by1.clear();
                    by2.clear();
                }
            }
            }
            ASSERT_EQ(map.length(), static_cast<int>(by1.size()));
        }
        std::map<int, int> walked1;
        // emplace reports false for a key already seen, so a repeated key would cut the walk
        // short.
        map.Foreach1([&](int k, int v) { return walked1.emplace(k, v).second; });
        std::map<int, int> walked2;
        map.Foreach2([&](int k, int v) { return walked2.emplace(k, v).second; });
        ASSERT_EQ(walked1.size(), by1.size());
        for (const auto& [k1, entry] : by1) {
            ASSERT_EQ(walked1[k1], entry.second);
            ASSERT_EQ(walked2[entry.first], entry.second);
        }
    }
}

}  // namespace
}  // namespace Framework::DataStruct
