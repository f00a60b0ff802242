/*
 * Exercises two multimaps that share one interface: the array variant keeps duplicate values under
 * a key, the set variant refuses them. Size counts pairs and KeySize counts keys, and much of the
 * code checks that both stay right through puts, deletions and clearing. Other tests cover what
 * callers hold on to, namely shared collections, key views and enumerators, and which changes
 * break a walk in progress. Finally both variants run through the same random operations beside a
 * standard-library model.
 */
#include "framework/collections/maps/ArrayMultimap.h"
#include "framework/collections/maps/SetMultimap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Framework::DataStruct {
namespace {

using Array = ArrayMultimap<std::string, int>;
using Set = SetMultimap<std::string, int>;
using PairList = std::vector<std::pair<std::string, int>>;
using ArrayBase = Multimap<std::string, int, List<int>>;

// Copies the pairs in the multimap's own enumeration order, for checks on grouping or on repeated
// walks.
template <class M>
PairList PairsOf(const M& map) {
    PairList pairs;
    for (const auto& pair : map) pairs.push_back(pair);
    return pairs;
}

// Sorting removes any dependence on key order, but it also hides the order of values within a key;
// tests of that order must read the pairs or the list directly.
template <class M>
PairList SortedPairsOf(const M& map) {
    PairList pairs = PairsOf(map);
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}

std::vector<int> ValuesOf(const List<int>& list) { return list.Items(); }

TEST(MultimapTest, PutCountsDependOnTheVariant) {
    Array array;
    // The array variant accepts the repeated pair and counts it again, so k1 holds 1, 1 and Size
    // is 3 over two keys. The set variant below answers false for the repeat and stays at 1.
    EXPECT_TRUE(array.Put("k1", 1));
    EXPECT_TRUE(array.Put("k1", 1));
    EXPECT_TRUE(array.Put("k2", 2));
    EXPECT_EQ(array.Size(), 3);
    EXPECT_EQ(array.KeySize(), 2);
    EXPECT_EQ(array.ValueSize("k1"), 2);
    EXPECT_EQ(ValuesOf(*array.Get("k1")), (std::vector<int>{1, 1}));

    Set set;
    EXPECT_TRUE(set.Put("k1", 1));
    EXPECT_FALSE(set.Put("k1", 1));
    EXPECT_EQ(set.Size(), 1);
    EXPECT_EQ(set.ValueSize("k1"), 1);
    EXPECT_EQ(set.ValueSize("absent"), 0);

    EXPECT_EQ(array.ToStringTag(), "ArrayMultimap");
    EXPECT_EQ(set.ToStringTag(), "SetMultimap");
}

TEST(MultimapTest, PutAllReportsWhetherValuesWereOffered) {
    Set set;
    set.Put("k1", 1);
    // Of the two offered values, 1 is present already and 2 is new, so Size grows from 1 to 2.
    EXPECT_TRUE(set.PutAll("k1", HashSet<int>{1, 2}));
    EXPECT_EQ(set.Size(), 2);
    EXPECT_TRUE(set.PutAll("k1", HashSet<int>{1}));  // offered, none added
    EXPECT_EQ(set.Size(), 2);

    Array array;
    // Offering no values answers false and must not leave an empty collection behind, or Has and
    // KeySize would report a key without values.
    EXPECT_FALSE(array.PutAll("k1", List<int>{}));
    EXPECT_FALSE(array.Has("k1"));
    EXPECT_EQ(array.KeySize(), 0);

    Array other;
    other.Put("a", 1);
    other.Put("a", 2);
    other.Put("b", 3);
    EXPECT_TRUE(array.PutAll(other));
    EXPECT_EQ(SortedPairsOf(array), SortedPairsOf(other));
    EXPECT_EQ(array.Size(), 3);
    EXPECT_FALSE(array.PutAll(Array{}));
}

TEST(MultimapTest, PutAllIntoItself) {
    Array array;
    array.Put("k", 1);
    array.Put("k", 2);
    // The collection being walked grows under the walk.
    EXPECT_THROW(array.PutAll(array), InvalidOperationException);
    // The first value had been appended before the walk noticed the growth, and it stays: 2 + 1 =
    // 3. The failure does not roll anything back.
    EXPECT_EQ(array.Size(), 3);

    Set set;
    set.Put("k", 1);
    set.Put("j", 2);
    // Every value is already present, so nothing is written and the walk over the same set is not
    // disturbed. The answer is still true, because values were offered.
    EXPECT_TRUE(set.PutAll(set));
    EXPECT_EQ(set.Size(), 2);
    EXPECT_EQ(SortedPairsOf(set), (PairList{{"j", 2}, {"k", 1}}));
}

TEST(MultimapTest, DeletionsKeepSizeAndKeysInStep) {
    Array array;
    for (int v : {1, 2, 1}) array.Put("k1", v);
    for (int v : {7, 8, 9}) array.Put("k2", v);
    // k1 holds 1, 2, 1 and the first match goes, leaving 2, 1; Size drops from 6 to 5.
    EXPECT_TRUE(array.DeleteEntry("k1", 1));
    EXPECT_EQ(ValuesOf(*array.Get("k1")), (std::vector<int>{2, 1}));
    EXPECT_EQ(array.Size(), 5);
    EXPECT_FALSE(array.DeleteEntry("k1", 5));
    EXPECT_FALSE(array.DeleteEntry("absent", 1));
    EXPECT_EQ(array.Size(), 5);

    // Removing the last two values one by one must take the key out as well, which leaves k2 as
    // the only key.
    EXPECT_TRUE(array.DeleteEntry("k1", 2));
    EXPECT_TRUE(array.DeleteEntry("k1", 1));
    EXPECT_FALSE(array.Has("k1"));
    EXPECT_EQ(array.KeySize(), 1);

    // Delete takes the whole key, so Size falls by three at once. The repeated call answers false
    // and must not subtract again.
    EXPECT_TRUE(array.Delete("k2"));
    EXPECT_EQ(array.Size(), 0);
    EXPECT_FALSE(array.Delete("k2"));
    EXPECT_EQ(array.Size(), 0);

    array.Put("x", 1);
    array.Clear();
    EXPECT_EQ(array.Size(), 0);
    EXPECT_EQ(array.KeySize(), 0);
}

TEST(MultimapTest, GetSharesOrCopiesTheCollection) {
    Array array;
    EXPECT_EQ(array.Get("absent"), nullptr);
    EXPECT_EQ(array.Get("absent", true), nullptr);

    array.Put("k1", 1);
    // With true as the second argument Get returns a separate collection: adding to it changes
    // neither the stored values nor Size.
    auto copy = array.Get("k1", true);
    copy->Add(2);
    EXPECT_EQ(array.ValueSize("k1"), 1);
    EXPECT_EQ(array.Size(), 1);

    auto stored = array.Get("k1");
    // Compares pointers, so both calls must return the very same stored collection.
    EXPECT_EQ(stored, array.Get("k1"));
    stored->Add(2);
    EXPECT_EQ(array.ValueSize("k1"), 2);
    EXPECT_TRUE(array.HasEntry("k1", 2));
    EXPECT_EQ(array.Size(), 1);  // the count only follows the multimap's own operations

    stored->Clear();
    EXPECT_TRUE(array.Has("k1"));  // emptied directly: the key stays
    EXPECT_EQ(PairsOf(array), PairList{});

    // A collection handed out outlives its key.
    array.Put("k1", 5);
    // The key had survived the direct Clear, so 5 went into the collection that stored still
    // points to. Delete lets go of that collection without emptying it, hence 5, 6 after the next
    // Add.
    array.Delete("k1");
    array.Put("other", 1);
    stored->Add(6);
    EXPECT_EQ(ValuesOf(*stored), (std::vector<int>{5, 6}));
    EXPECT_FALSE(array.HasEntry("k1", 5));

    const Array& view = array;
    std::shared_ptr<const List<int>> readOnly = view.Get("other");
    EXPECT_EQ(readOnly->Count(), 1);
}

TEST(MultimapTest, EnumerationGroupsValuesByKey) {
    // The two k1 pairs are given with k2 between them, so finding them side by side shows that
    // enumeration groups by key and does not follow the order of insertion.
    Array array(PairList{{"k1", 1}, {"k2", 3}, {"k1", 2}});
    EXPECT_EQ(array.Size(), 3);
    const PairList pairs = PairsOf(array);
    ASSERT_EQ(pairs.size(), 3u);
    auto first = std::find(pairs.begin(), pairs.end(), std::pair<std::string, int>{"k1", 1});
    ASSERT_NE(first, pairs.end());
    // Guards the dereference below: if {"k1", 1} came last there would be no pair after it.
    ASSERT_NE(first + 1, pairs.end());
    EXPECT_EQ(*(first + 1), (std::pair<std::string, int>{"k1", 2}));
    EXPECT_EQ(SortedPairsOf(array), (PairList{{"k1", 1}, {"k1", 2}, {"k2", 3}}));

    EXPECT_EQ(PairsOf(Array{}), PairList{});
    EXPECT_EQ(PairsOf(Array(PairList{})), PairList{});

    auto walk = array.GetEnumerator();
    EXPECT_THROW(walk.Current(), InvalidOperationException);
    // Two steps bring the enumerator into the middle, so Reset has real progress to undo. The
    // second walk must then repeat the first in the same order.
    ASSERT_TRUE(walk.MoveNext());
    ASSERT_TRUE(walk.MoveNext());
    walk.Reset();
    PairList again;
    while (walk.MoveNext()) again.push_back(walk.Current());
    EXPECT_EQ(again, pairs);
    EXPECT_FALSE(walk.MoveNext());
    walk.Dispose();

    EXPECT_THROW(Array::Enumerator(nullptr), FrameworkException);
    // The throw itself is required just above; this second construction is there to read the
    // message.
    try {
        Array::Enumerator invalid(nullptr);
    } catch (const FrameworkException& e) {
        EXPECT_STREQ(e.what(), "Dictionary is invalid.");
    }
}

TEST(MultimapTest, KeysIsALiveView) {
    Set set;
    // Taken while the multimap is still empty, so seeing a and b later proves that the view reads
    // the current keys instead of a snapshot.
    auto keys = set.Keys();
    set.Put("a", 1);
    set.Put("b", 1);
    std::set<std::string> seen(keys.begin(), keys.end());
    EXPECT_EQ(seen, (std::set<std::string>{"a", "b"}));
    EXPECT_EQ(keys.Count(), 2);
    set.Delete("a");
    EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.end()), std::vector<std::string>{"b"});
}

// What a change in the middle of a walk does to the walk's next step.
TEST(MultimapTest, ChangesDuringAWalk) {
    // change runs once in the middle of a walk; breaksWalk says whether the next MoveNext must
    // throw.
    struct Case {
        const char* name;
        std::function<void(Array&)> change;
        bool breaksWalk;
    };
    // Two things break a walk: a change to the set of keys, and a change to the collection being
    // walked. Deleting 5 empties c and so removes a key, while deleting 3 leaves 4 under b and
    // touches only that other collection. Operations that find nothing to delete write nothing.
    const Case cases[] = {
        {"put under a new key", [](Array& m) { m.Put("new", 1); }, true},
        {"delete a present key", [](Array& m) { m.Delete("b"); }, true},
        {"delete an absent key", [](Array& m) { m.Delete("absent"); }, false},
        {"delete the last value of a key", [](Array& m) { m.DeleteEntry("c", 5); }, true},
        {"delete one of several values of another key", [](Array& m) { m.DeleteEntry("b", 3); }, false},
        {"clear", [](Array& m) { m.Clear(); }, true},
        {"put under another present key", [](Array& m) { m.Put("b", 9); }, false},
        {"put under the key being walked", [](Array& m) { m.Put("a", 9); }, true},
        {"delete a value of the key being walked", [](Array& m) { m.DeleteEntry("a", 2); }, true},
        {"add directly to the collection being walked", [](Array& m) { m.Get("a")->Add(9); }, true},
        {"failed delete of an entry", [](Array& m) { m.DeleteEntry("a", 42); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Array map;
        map.Put("a", 1);
        map.Put("a", 2);
        map.Put("b", 3);
        map.Put("b", 4);
        map.Put("c", 5);
        auto walk = map.GetEnumerator();
        // Advances to the first value of a, wherever that key falls in the order. The value 2 is
        // still to come, so the walk stands inside the collection of a when the change is made.
        do {
            ASSERT_TRUE(walk.MoveNext());
        } while (walk.Current() != std::pair<std::string, int>{"a", 1});
        c.change(map);
        if (c.breaksWalk) {
            EXPECT_THROW(walk.MoveNext(), InvalidOperationException);
        } else {
            // Walks on to the end, so a failure later than the next step would show as well.
            EXPECT_NO_THROW(while (walk.MoveNext()) {});
        }
    }
}

TEST(MultimapTest, ResetAndKeyViewFailAfterAKeyMapChange) {
    Array map;
    map.Put("a", 1);
    auto walk = map.GetEnumerator();
    auto keys = map.Keys();
    // The iterator is positioned before the new key arrives. Increasing it afterwards must throw,
    // just as Reset does on the pair walk, which may not start over on changed keys.
    auto keyWalk = keys.begin();
    map.Put("b", 1);
    EXPECT_THROW(walk.Reset(), InvalidOperationException);
    EXPECT_THROW(++keyWalk, InvalidOperationException);

    // Clearing an empty multimap changes nothing.
    Array empty;
    // Taken before Clear: had clearing an empty multimap counted as a change, MoveNext would throw
    // here instead of answering false.
    auto emptyWalk = empty.GetEnumerator();
    empty.Clear();
    EXPECT_FALSE(emptyWalk.MoveNext());
}

TEST(MultimapTest, ForEachPassesValueBeforeKeyAndChangesNothing) {
    Array map;
    map.Put("k1", 1);
    map.Put("k1", 2);
    // One recorded callback. The multimap is kept as an address, so the defaulted comparison
    // checks that the callback received this very object and not a copy.
    struct Call {
        int tag;
        int value;
        std::string key;
        const void* map;
        bool operator==(const Call&) const = default;
    };
    std::vector<Call> calls;
    // The extra argument 42, given last to ForEach, arrives as the first parameter of the
    // callback.
    map.ForEach([&](int tag, int value, const std::string& key, ArrayBase& self) { calls.push_back({tag, value, key, &self}); }, 42);
    EXPECT_EQ(calls, (std::vector<Call>{{42, 1, "k1", &map}, {42, 2, "k1", &map}}));
    EXPECT_EQ(map.Size(), 2);

    int seen = 0;
    // An exception from the callback passes through ForEach and ends the walk at the first of two
    // pairs. The int& parameter cannot bind to a temporary, so the extra argument must arrive as
    // an lvalue.
    EXPECT_THROW(map.ForEach([&](int&, int, const std::string&, ArrayBase&) {
        ++seen;
        throw ArgumentException("stop");
    }, seen), ArgumentException);
    EXPECT_EQ(seen, 1);
}

TEST(MultimapTest, NullKeysAreRefused) {
    ArrayMultimap<std::shared_ptr<int>, int> map;
    const std::shared_ptr<int> null;
    // A null key is refused by lookups and deletions as well as by Put, so Has throws instead of
    // answering false. The refused Put leaves Size at 0.
    EXPECT_THROW(map.Put(null, 1), ArgumentNullException);
    EXPECT_THROW(map.Has(null), ArgumentNullException);
    EXPECT_THROW(map.Get(null), ArgumentNullException);
    EXPECT_THROW(map.Delete(null), ArgumentNullException);
    EXPECT_EQ(map.Size(), 0);
    auto key = std::make_shared<int>(1);
    EXPECT_TRUE(map.Put(key, 1));
    EXPECT_TRUE(map.HasEntry(key, 1));
}

// Random operations against a std model; compared in an order-free way.
template <class M, class Model, class PutFn, class DeleteFn>
void RunAgainstModel(unsigned seed, Model& model, PutFn put, DeleteFn deleteEntry) {
    // The model must come in empty, because the map starts empty. put answers whether a pair was
    // added; deleteEntry answers whether one was removed and must drop a key it empties, since
    // KeySize is compared with the number of keys in the model.
    std::mt19937 rng(seed);
    M map;
    int size = 0;
    for (int step = 0; step < 4000; ++step) {
        const int key = static_cast<int>(rng() % 12);
        const int value = static_cast<int>(rng() % 6);
        // Four draws in ten put and two delete a single entry. The rest delete a key, query, or
        // now and then clear.
        switch (rng() % 10) {
        case 0:
        case 1:
        case 2:
        case 3: {
            // The model's answer is what the map must return. As a number it is 0 or 1, so it also
            // keeps the running size.
            const bool added = put(model, key, value);
            ASSERT_EQ(map.Put(key, value), added);
            size += added;
            break;
        }
        case 4:
        case 5: {
            const bool removed = deleteEntry(model, key, value);
            ASSERT_EQ(map.DeleteEntry(key, value), removed);
            size -= removed;
            break;
        }
        case 6: {
            auto it = model.find(key);
            // Read before the erase below, since Delete removes all values of the key together and
            // the running size must fall by that many.
            const int count = it == model.end() ? 0 : static_cast<int>(it->second.size());
            ASSERT_EQ(map.Delete(key), it != model.end());
            if (it != model.end()) model.erase(it);
            size -= count;
            break;
        }
        case 7: {
            auto it = model.find(key);
            ASSERT_EQ(map.Has(key), it != model.end());
            // The generic std::find serves both models, a vector or a set per key.
            const bool has = it != model.end() && std::find(it->second.begin(), it->second.end(), value) != it->second.end();
            ASSERT_EQ(map.HasEntry(key, value), has);
            break;
        }
        case 8:
            // count is asked first because model[key] would insert an absent key and upset the
            // later KeySize comparison.
            ASSERT_EQ(map.ValueSize(key), model.count(key) ? static_cast<int>(model[key].size()) : 0);
            break;
        default:
            // Clears about once in 400 steps, so roughly ten times a run; more often would keep
            // the map small.
            if (rng() % 40 == 0) {
                map.Clear();
                model.clear();
                size = 0;
            }
        }
        // A failed ASSERT leaves just this function; the caller's loop still goes on to its next
        // seed.
        ASSERT_EQ(map.Size(), size);
        ASSERT_EQ(map.KeySize(), static_cast<int>(model.size()));
    }
    // Keys become text so that the pair list type can be reused. As text "10" sorts before "2",
    // but this is harmless because both lists are sorted the same way.
    PairList expected;
    for (const auto& [key, values] : model)
        for (int value : values) expected.emplace_back(std::to_string(key), value);
    PairList actual;
    for (const auto& [key, value] : map) actual.emplace_back(std::to_string(key), value);
    std::sort(expected.begin(), expected.end());
    std::sort(actual.begin(), actual.end());
    ASSERT_EQ(actual, expected);
}

TEST(MultimapTest, ArrayMultimapMatchesAModel) {
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        std::map<int, std::vector<int>> model;
        RunAgainstModel<ArrayMultimap<int, int>>(
            seed, model,
            [](auto& m, int k, int v) {
                // Duplicates are kept, so a put adds a pair whatever the key held before.
                m[k].push_back(v);
                return true;
            },
            [](auto& m, int k, int v) {
                auto it = m.find(k);
                if (it == m.end()) return false;
                auto pos = std::find(it->second.begin(), it->second.end(), v);
                if (pos == it->second.end()) return false;
                it->second.erase(pos);
                if (it->second.empty()) m.erase(it);
                return true;
            });
    }
    // Within a key, values keep their insertion order.
    ArrayMultimap<int, int> map;
    // The random runs compare sorted pairs, which cannot show order. Here 3, 1, 2, 1 loses its
    // first 1 and must read 3, 2, 1.
    for (int v : {3, 1, 2, 1}) map.Put(7, v);
    map.DeleteEntry(7, 1);
    EXPECT_EQ(map.Get(7)->Items(), (std::vector<int>{3, 2, 1}));
}

TEST(MultimapTest, SetMultimapMatchesAModel) {
    for (unsigned seed : {4u, 5u, 6u}) {
        SCOPED_TRACE(seed);
        std::map<int, std::set<int>> model;
        // insert reports false for a value already present, which is the answer expected from Put.
        // m[k] may create the key, but the insert then fills it, so no empty set is left.
        RunAgainstModel<SetMultimap<int, int>>(
            seed, model, [](auto& m, int k, int v) { return m[k].insert(v).second; },
            [](auto& m, int k, int v) {
                auto it = m.find(k);
                // erase runs only when the key was found, and a result of 0 means that the value
                // was missing.
                if (it == m.end() || it->second.erase(v) == 0) return false;
                if (it->second.empty()) m.erase(it);
                return true;
            });
    }
}

}  // namespace
}  // namespace Framework::DataStruct
