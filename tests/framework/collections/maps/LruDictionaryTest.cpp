/*
 * Checks a dictionary of limited capacity that evicts its least recently used entries and reports
 * them to a callback. Most tests record the evictions and compare the list with the expected
 * order, which shows what lookups, updates, removals and capacity changes do to recency. Others
 * make the callback or a key copy fail midway and then keep using the dictionary to see that it is
 * still consistent. The last test runs seeded operations beside a simple reference.
 */
#include "framework/collections/maps/LruDictionary.h"

#include <gtest/gtest.h>

#include <list>
#include <random>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Framework::Extensions::Collections {
namespace {

using Evictions = std::vector<std::pair<std::string, int>>;

// An LRU dictionary whose evictions are recorded.
struct Recorded {
    // The callback captures this, so a Recorded must stay where it was built; a copy or move would
    // leave it writing to the old object.
    explicit Recorded(int capacity)
        : lru(capacity, [this](const std::string& k, const int& v) { evicted.emplace_back(k, v); }) {}
    // Passing true asks without refreshing the entry, so a check does not alter the order of later
    // evictions.
    bool Has(const std::string& key) {
        int v = 0;
        return lru.TryGetValue(key, v, true);
    }
    // Declared before lru so that it is built first and destroyed last, and the callback has a
    // live list to write to.
    Evictions evicted;
    LruDictionary<std::string, int> lru;
};

TEST(LruDictionaryTest, EvictsTheLeastRecentlyUsedFirst) {
    struct Case {
        const char* name;
        void (*touch)(Recorded&);
        Evictions evicted;
    };
    // Every case starts with a evicted and b older than c. The touch decides which of them makes
    // room for d: refreshing b sends c out, and leaving it alone sends b out.
    const Case cases[] = {
        {"untouched: oldest goes", [](Recorded&) {}, {{"a", 1}, {"b", 2}}},
        {"a lookup refreshes",
         [](Recorded& r) {
             int v = 0;
             EXPECT_TRUE(r.lru.TryGetValue("b", v, false));
             EXPECT_EQ(v, 2);
         },
         {{"a", 1}, {"c", 3}}},
        {"a query does not",
         [](Recorded& r) {
             int v = 0;
             EXPECT_TRUE(r.lru.TryGetValue("b", v, true));
         },
         {{"a", 1}, {"b", 2}}},
        {"an update refreshes without a callback", [](Recorded& r) { r.lru.AddOrUpdate("b", 20); },
         {{"a", 1}, {"c", 3}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Recorded r(2);
        r.lru.AddOrUpdate("a", 1);
        r.lru.AddOrUpdate("b", 2);
        r.lru.AddOrUpdate("c", 3);  // capacity 2: a goes
        c.touch(r);
        r.lru.AddOrUpdate("d", 4);
        EXPECT_EQ(r.evicted, c.evicted);
        EXPECT_TRUE(r.Has("d"));
    }
}

TEST(LruDictionaryTest, UpdatesReplaceTheValue) {
    Recorded r(3);
    r.lru.AddOrUpdate("a", 1);
    r.lru.AddOrUpdate("a", 2);
    int v = 0;
    EXPECT_TRUE(r.lru.TryGetValue("a", v));
    EXPECT_EQ(v, 2);
    EXPECT_TRUE(r.evicted.empty());
}

TEST(LruDictionaryTest, CapacityChangesEvictOnlyWhenLowered) {
    Recorded r(3);
    for (auto [k, v] : Evictions{{"a", 1}, {"b", 2}, {"c", 3}}) r.lru.AddOrUpdate(k, v);
    // Going from 3 to 1 evicts two entries in one call, oldest first. Raising the limit afterwards
    // evicts nothing and brings nothing back.
    r.lru.SetCapacity(1);
    EXPECT_EQ(r.evicted, (Evictions{{"a", 1}, {"b", 2}}));
    EXPECT_EQ(r.lru.Capacity(), 1);
    r.lru.SetCapacity(5);
    EXPECT_EQ(r.evicted.size(), 2u);
    EXPECT_FALSE(r.Has("a"));
    EXPECT_TRUE(r.Has("c"));
}

// With no room at all, the new entry is evicted, and reported, before AddOrUpdate returns.
TEST(LruDictionaryTest, CapacityZeroEvictsWhatWasJustAdded) {
    Recorded r(0);
    r.lru.AddOrUpdate("a", 1);
    r.lru.AddOrUpdate("b", 2);
    EXPECT_EQ(r.evicted, (Evictions{{"a", 1}, {"b", 2}}));
    EXPECT_FALSE(r.Has("b"));
    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's argument.
    EXPECT_THROW((LruDictionary<int, int>(-1)), ArgumentOutOfRangeException);
}

TEST(LruDictionaryTest, RemoveAndMissesAnswerWithoutCallbacks) {
    Recorded r(2);
    r.lru.AddOrUpdate("a", 1);
    // Preset to 7 before the calls, so the test can see that a miss overwrites the output with the
    // default 0.
    int v = 7;
    EXPECT_TRUE(r.lru.Remove("a", v));
    EXPECT_EQ(v, 1);
    v = 7;
    EXPECT_FALSE(r.lru.Remove("a", v));
    EXPECT_EQ(v, 0);
    v = 7;
    EXPECT_FALSE(r.lru.TryGetValue("a", v));
    EXPECT_EQ(v, 0);
    EXPECT_TRUE(r.evicted.empty());
    r.lru.AddOrUpdate("b", 2);  // the removed entry holds no place any more
    r.lru.AddOrUpdate("c", 3);
    EXPECT_TRUE(r.evicted.empty());
}

TEST(LruDictionaryTest, EvictsSilentlyWithoutACallback) {
    LruDictionary<int, std::string> lru(1);
    lru.AddOrUpdate(1, "one");
    lru.AddOrUpdate(2, "two");
    std::string v;
    EXPECT_FALSE(lru.TryGetValue(1, v));
    EXPECT_TRUE(lru.TryGetValue(2, v));
    EXPECT_EQ(v, "two");
}

// A throwing callback reaches the caller; its entry is gone, the entries not
// yet reached stay and go at the next check, and nothing is lost or doubled.
TEST(LruDictionaryTest, AThrowingCallbackLeavesTheDictionaryConsistent) {
    Evictions evicted;
    bool fail = true;
    LruDictionary<std::string, int> lru(3, [&](const std::string& k, const int& v) {
        evicted.emplace_back(k, v);
        if (k == "a" && fail) throw std::runtime_error("callback failed");
    });
    for (auto [k, v] : Evictions{{"a", 1}, {"b", 2}, {"c", 3}}) lru.AddOrUpdate(k, v);
    // Three entries under a limit of 1 call for a and b to go. The callback throws at a, which
    // leaves b and c stored above the new limit.
    EXPECT_THROW(lru.SetCapacity(1), std::runtime_error);
    int v = 0;
    EXPECT_FALSE(lru.TryGetValue("a", v, true));
    EXPECT_TRUE(lru.TryGetValue("b", v, true));
    EXPECT_TRUE(lru.TryGetValue("c", v, true));
    fail = false;
    // Adding d makes the dictionary check its limit again: b and c go, d stays, and a is not
    // reported a second time.
    lru.AddOrUpdate("d", 4);
    EXPECT_EQ(evicted, (Evictions{{"a", 1}, {"b", 2}, {"c", 3}}));
    EXPECT_TRUE(lru.TryGetValue("d", v, true));
    EXPECT_EQ(v, 4);
}

// A callback that changes the dictionary (which it should not) cannot send
// the eviction walk onto a node that has gone.
TEST(LruDictionaryTest, ACallbackChangingTheDictionaryIsSurvived) {
    // The callback has to be built before lru exists, so it reaches the dictionary through this
    // pointer, which is set before anything can be evicted.
    LruDictionary<int, int>* self = nullptr;
    std::vector<int> evicted;
    LruDictionary<int, int> lru(5, [&](const int& k, const int&) {
        evicted.push_back(k);
        int v = 0;
        if (k == 1) self->Remove(2, v);  // takes the next in line
    });
    self = &lru;
    for (int k = 1; k <= 5; ++k) lru.AddOrUpdate(k, k);
    // Four of the five entries have to go. The callback for 1 removes 2, which is not reported, so
    // the walk must carry on from 3 and stop after 4 with only 5 left.
    lru.SetCapacity(1);
    EXPECT_EQ(evicted, (std::vector<int>{1, 3, 4}));
    int v = 0;
    EXPECT_TRUE(lru.TryGetValue(5, v, true));
}

// A key whose copies start to throw once the armed count of copies is used
// up; moves never throw.
struct FragileKey {
    // Shared by all keys, so a test must set it back to -1. At 1, the first copy succeeds and
    // lowers it to 0, and the next one throws.
    static inline int copiesLeft = -1;  // -1: never throws

    explicit FragileKey(std::string n) : name(std::move(n)) {}
    FragileKey(const FragileKey& other) : name(other.name) {
        if (copiesLeft == 0) throw std::runtime_error("key copy failed");
        if (copiesLeft > 0) --copiesLeft;
    }
    FragileKey(FragileKey&&) noexcept = default;
    // Copy assignment does not count down; only copy construction does.
    FragileKey& operator=(const FragileKey&) = default;
    FragileKey& operator=(FragileKey&&) noexcept = default;
    friend bool operator==(const FragileKey&, const FragileKey&) = default;

    std::string name;
};

}  // namespace
}  // namespace Framework::Extensions::Collections

// The specialisation must be visible before a dictionary with this key is first instantiated, and
// it cannot be declared inside the test's namespace, so that namespace is closed above and
// reopened below.
template <>
struct std::hash<Framework::Extensions::Collections::FragileKey> {
    // Hashes the name, the one member that equality compares, so equal keys get equal hashes.
    std::size_t operator()(const Framework::Extensions::Collections::FragileKey& key) const noexcept {
        return std::hash<std::string>()(key.name);
    }
};

namespace Framework::Extensions::Collections {
namespace {

// Whichever copy of the key throws, the failed add leaves nothing behind:
// later evictions find every key they walk over and report each entry once.
TEST(LruDictionaryTest, AKeyCopyThatThrowsLeavesNoTrace) {
    // Raises the number of copies allowed until the add succeeds, so each copy made on the way
    // fails in one round, without the test having to know how many there are.
    for (int copies = 0;; ++copies) {
        SCOPED_TRACE(copies);
        std::vector<std::string> evicted;
        LruDictionary<FragileKey, int> lru(1, [&](const FragileKey& k, const int&) { evicted.push_back(k.name); });
        // Added before the count is armed, so the dictionary is already full when b arrives.
        lru.AddOrUpdate(FragileKey("a"), 1);

        FragileKey::copiesLeft = copies;
        bool added = true;
        try {
            lru.AddOrUpdate(FragileKey("b"), 2);
        } catch (const std::runtime_error&) {
            added = false;
        }
        // Disarmed before c and d are added, because their own copies have to succeed.
        FragileKey::copiesLeft = -1;

        lru.AddOrUpdate(FragileKey("c"), 3);
        lru.AddOrUpdate(FragileKey("d"), 4);
        int v = 0;
        EXPECT_TRUE(lru.TryGetValue(FragileKey("d"), v, true));
        // Absent either way: b was refused by the failed add, or stored and then evicted by c.
        EXPECT_EQ(lru.TryGetValue(FragileKey("b"), v, true), false);
        // A successful add gives the full chain: b evicts a, c evicts b, d evicts c. A failed one
        // must leave a in place, so c evicts a and d evicts c.
        if (added) {
            EXPECT_EQ(evicted, (std::vector<std::string>{"a", "b", "c"}));
            break;
        }
        EXPECT_EQ(evicted, (std::vector<std::string>{"a", "c"}));
    }
}

// Seeded operations against a plain std::list + unordered_map LRU.
TEST(LruDictionaryTest, AgreesWithAReferenceLruOnSeededOperations) {
    std::mt19937 rng(21);
    std::vector<std::pair<int, int>> evicted, expectedEvicted;
    LruDictionary<int, int> lru(8, [&](const int& k, const int& v) { evicted.emplace_back(k, v); });
    int capacity = 8;
    std::list<std::pair<int, int>> order;  // front: least recent
    std::unordered_map<int, std::list<std::pair<int, int>>::iterator> index;
    // splice relinks the node without copying it, so the iterators held in index stay valid.
    auto touch = [&](int key) { order.splice(order.end(), order, index.at(key)); };
    auto trim = [&] {
        while (static_cast<int>(index.size()) > capacity) {
            expectedEvicted.push_back(order.front());
            // The key is read from the front node, so the index entry goes before the node is
            // popped.
            index.erase(order.front().first);
            order.pop_front();
        }
    };
    for (int step = 0; step < 5000; ++step) {
        // 24 keys against a capacity of at most 11 keep hits, misses and evictions all frequent.
        const int key = static_cast<int>(rng() % 24);
        int value = 0;
        switch (rng() % 6) {
            case 0:
            case 1: {
                const bool queryOnly = rng() % 2 == 0;
                const bool found = index.count(key) == 1;
                ASSERT_EQ(lru.TryGetValue(key, value, queryOnly), found);
                if (found) {
                    ASSERT_EQ(value, index.at(key)->second);
                    if (!queryOnly) touch(key);
                }
                break;
            }
            case 2: {
                const bool found = index.count(key) == 1;
                ASSERT_EQ(lru.Remove(key, value), found);
                if (found) {
                    order.erase(index.at(key));
                    index.erase(key);
                }
                break;
            }
            case 3:
                if (rng() % 8 == 0) {
                    // Can be 0, which evicts everything and leaves no room for later adds until
                    // the limit is raised.
                    const int next = static_cast<int>(rng() % 12);
                    const bool lowered = next < capacity;
                    capacity = next;
                    lru.SetCapacity(next);
                    if (lowered) trim();
                }
                break;
            default:
                // The step number serves as the value, so two writes never store the same one and
                // a stale value would show.
                lru.AddOrUpdate(key, step);
                if (index.count(key)) {
                    index.at(key)->second = step;
                    touch(key);
                } else {
                    order.emplace_back(key, step);
                    index[key] = std::prev(order.end());
                }
                // Runs after the new entry is in place, so at capacity 0 the reference also evicts
                // what was just added.
                trim();
        }
        // Compares the whole history after each step, so a wrong order, value or extra callback
        // fails at the step that caused it.
        ASSERT_EQ(evicted, expectedEvicted);
    }
}

}  // namespace
}  // namespace Framework::Extensions::Collections
