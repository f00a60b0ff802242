/*
 * Checks the ordered dictionary, the list and the hash set for lookup errors, insertion order and
 * walks that notice changes. The dictionary is compared with literal expectations and, over
 * thousands of random steps, with a std::map plus a vector of live keys. A structural change
 * during a walk must raise, while overwriting a value must not. The last part makes key copies
 * fail on purpose, to see that a removal interrupted while compacting leaves entries and lookups
 * in agreement.
 */
#include "framework/base/Dictionary.h"
#include "framework/base/HashSet.h"
#include "framework/base/List.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <random>
#include <string>
#include <vector>

namespace Framework {
namespace {

// Collects keys in walk order, so comparing the result checks the order as well as the content.
template <class C>
std::vector<typename C::key_type> KeysOf(const C& c) {
    std::vector<typename C::key_type> keys;
    for (const auto& [k, v] : c) keys.push_back(k);
    return keys;
}

TEST(DictionaryTest, KeepsInsertionOrderAcrossRemovalAndCompaction) {
    Dictionary<std::string, int> d;
    for (int i = 0; i < 40; ++i) d.Add("k" + std::to_string(i), i);
    // Removes the even keys, leaving 20 gaps between the survivors. "new" must then appear after
    // "k39" and not in a gap.
    for (int i = 0; i < 40; i += 2) EXPECT_TRUE(d.Remove("k" + std::to_string(i)));
    d.Add("new", 100);
    std::vector<std::string> expected;
    for (int i = 1; i < 40; i += 2) expected.push_back("k" + std::to_string(i));
    expected.push_back("new");
    EXPECT_EQ(KeysOf(d), expected);
    EXPECT_EQ(d.At("k39"), 39);
    Dictionary<std::string, int> copy = d;
    EXPECT_EQ(KeysOf(copy), expected);
    EXPECT_EQ(copy, d);
}

TEST(DictionaryTest, ErrorsAndLookups) {
    Dictionary<int, std::string> d;
    d.Add(1, "one");
    EXPECT_THROW(d.Add(1, "again"), ArgumentException);
    EXPECT_FALSE(d.TryAdd(1, "again"));
    EXPECT_THROW(d.At(2), KeyNotFoundException);
    std::string value = "stale";
    EXPECT_FALSE(d.TryGetValue(2, value));
    // A failed lookup resets the output to a default value, so the old text does not survive.
    EXPECT_EQ(value, "");
    EXPECT_TRUE(d.TryGetValue(1, value));
    EXPECT_EQ(value, "one");
    d.Set(1, "uno");
    EXPECT_EQ(*d.Find(1), "uno");
    EXPECT_EQ(d[3], "");  // operator[] inserts the default
    // Keys 1 and 3: the refused adds changed nothing, and reading d[3] inserted an entry.
    EXPECT_EQ(d.Count(), 2);
    EXPECT_FALSE(d.Remove(9));
}

TEST(DictionaryTest, MatchesStdMapOnRandomOperations) {
    // A fixed seed makes each run repeat the same steps. With only 64 keys over 5000 steps, adds
    // often meet an existing key and removals often find one.
    std::mt19937 rng(7);
    Dictionary<int, int> d;
    std::map<int, int> model;
    std::vector<int> order;  // insertion order of live keys
    for (int step = 0; step < 5000; ++step) {
        int key = static_cast<int>(rng() % 64);
        if (rng() % 3 == 0) {
            EXPECT_EQ(d.Remove(key), model.erase(key) == 1);
            std::erase(order, key);
        } else {
            bool added = d.TryAdd(key, step);
            // Like emplace, TryAdd keeps the old value when the key exists, so both sides must
            // agree on whether anything was added.
            EXPECT_EQ(added, model.emplace(key, step).second);
            // A key that was removed and added again goes to the end, not back to its former
            // place.
            if (added) order.push_back(key);
        }
    }
    EXPECT_EQ(KeysOf(d), order);
    for (auto& [k, v] : model) EXPECT_EQ(d.At(k), v);
}

// Every structural change makes the running walk fail at its next step.
TEST(CheckedWalkTest, WalkAfterChangeRaises) {
    struct Case {
        const char* name;
        std::function<void()> run;
    };
    std::vector<Case> cases = {
        {"list add", [] {
             List<int> l{1, 2, 3};
             for (int v : l) if (v == 1) l.Add(4);
         }},
        {"list remove last during walk", [] {
             // The change happens at the last element, where the walk would otherwise simply end.
             // It must still raise.
             List<int> l{1, 2, 3};
             for (int v : l) if (v == 3) l.RemoveAt(0);
         }},
        {"dictionary add", [] {
             Dictionary<int, int> d{{1, 1}, {2, 2}};
             for (auto& [k, v] : d) if (k == 1) d.Add(5, 5);
         }},
        {"dictionary remove", [] {
             Dictionary<int, int> d{{1, 1}, {2, 2}};
             for (auto& [k, v] : d) d.Remove(k);
         }},
        {"hashset add", [] {
             HashSet<int> s{1, 2, 3};
             for (int v : s) s.Add(v + 10);
         }},
        {"list clear", [] {
             // The list is empty after the first pass, and even so the walk must raise instead of
             // stopping quietly.
             List<int> l{1};
             for (int v : l) { (void)v; l.Clear(); }
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.run();
            ADD_FAILURE() << "no exception";
        } catch (const InvalidOperationException& e) {
            EXPECT_STREQ(e.what(), kCollectionModifiedMessage);
        }
    }
}

TEST(CheckedWalkTest, ValueWritesDoNotBreakWalks) {
    Dictionary<int, int> d{{1, 1}, {2, 2}};
    // Set on an existing key replaces the value without a structural change, so the walk goes on:
    // key 2 becomes 2 * 10 = 20.
    for (auto& [k, v] : d) d.Set(k, v * 10);
    EXPECT_EQ(d.At(2), 20);
    List<int> l{1, 2};
    for (int v : l) (void)v, l[0] = 5;
    EXPECT_EQ(l[0], 5);
}

TEST(ListTest, IndexChecksAndEditing) {
    List<std::string> l;
    l.Add("b");
    l.Insert(0, "a");
    // An index equal to the count is allowed and appends. With three items, 5 is out of range for
    // Insert, while reading already fails at 3.
    l.Insert(2, "c");
    EXPECT_EQ(l.Items(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_THROW(l[3], ArgumentOutOfRangeException);
    EXPECT_THROW(l.Insert(5, "x"), ArgumentOutOfRangeException);
    EXPECT_THROW(l.RemoveAt(-1), ArgumentOutOfRangeException);
    EXPECT_TRUE(l.Remove("b"));
    EXPECT_FALSE(l.Remove("b"));
    EXPECT_EQ(l.IndexOf("c"), 1);
}

}  // namespace
}  // namespace Framework

namespace Framework {
namespace {

// A key whose copies can be made to fail, to reach the compaction's failure path.
struct FragileKey {
    // Shared by all keys, so a test that turns it on must turn it off again before it copies keys
    // normally.
    static inline bool failCopies = false;
    int value = 0;
    explicit FragileKey(int v) : value(v) {}
    // Declaring this suppresses the implicit move constructor, so moving a key copies it too and
    // can fail in the same way.
    FragileKey(const FragileKey& other) : value(other.value) {
        if (failCopies) throw std::runtime_error("copy failed");
    }
    FragileKey& operator=(const FragileKey&) = default;
    bool operator==(const FragileKey& other) const { return value == other.value; }
};
struct FragileKeyHash {
    std::size_t operator()(const FragileKey& k) const { return std::hash<int>{}(k.value); }
};

TEST(DictionaryTest, CompactionThatFailsLeavesTheDictionaryConsistent) {
    Dictionary<FragileKey, int, FragileKeyHash> d;
    for (int i = 0; i < 40; ++i) d.Add(FragileKey(i), i);
    for (int i = 0; i < 20; ++i) d.Remove(FragileKey(i));
    FragileKey::failCopies = true;
    // This removal compacts; the removal itself stands, the move fails.
    EXPECT_THROW(d.Remove(FragileKey(20)), std::runtime_error);
    FragileKey::failCopies = false;
    // 40 added, 20 removed in the loop and one more by the call that threw: keys 21 to 39 remain.
    EXPECT_EQ(d.Count(), 19);
    std::vector<int> keys;
    for (const auto& [k, v] : d) {
        EXPECT_EQ(k.value, v);
        keys.push_back(k.value);
    }
    std::vector<int> expected;
    for (int i = 21; i < 40; ++i) expected.push_back(i);
    EXPECT_EQ(keys, expected);
    // Looks up each survivor by key, since a walk alone would not show an index left pointing at
    // old positions.
    for (int i = 21; i < 40; ++i) EXPECT_EQ(d.At(FragileKey(i)), i);
    d.Add(FragileKey(100), 100);
    EXPECT_EQ(d.At(FragileKey(100)), 100);
}

}  // namespace
}  // namespace Framework
