/*
 * Exercises a map addressed by two keys, with an optional reverse map from a value to the pair
 * that last received it. The parameterised tests hold with the reverse map on or off; the later
 * ones cover where the modes differ, chiefly in HasValue and DeleteValue. With it on, these two
 * follow the reverse entry, which is exact only while values are unique; with it off, they go by
 * the stored pairs. A last test runs random operations against models of both modes.
 */
#include "framework/collections/maps/TwoLevelDeepMap.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <utility>

namespace Framework::DataStruct {
namespace {

using Map = TwoLevelDeepMap<std::string, std::string, int>;
using Triple = std::tuple<std::string, std::string, int>;

// Returns true from the callback so that the walk covers every pair, and collects into a set
// because the order of the walk is not checked.
std::set<Triple> TriplesOf(const Map& map) {
    std::set<Triple> triples;
    map.Foreach([&](const std::string& k1, const std::string& k2, int v) {
        triples.emplace(k1, k2, v);
        return true;
    });
    return triples;
}

// The parameter switches the reverse map on or off, so each TEST_P states behaviour common to both
// modes.
class TwoLevelDeepMapTest : public ::testing::TestWithParam<bool> {};

TEST_P(TwoLevelDeepMapTest, SetReplacesAndDeleteRemovesEmptiedKeys) {
    Map map(GetParam());
    EXPECT_EQ(map.UseReverse(), GetParam());
    map.Set("a", "x", 1);
    // Replacing 1 with 2 must also withdraw the old value: with the reverse map on, a leftover
    // entry would make HasValue(1) true.
    map.Set("a", "x", 2);
    EXPECT_EQ(map.GetByTwoKey("a", "x"), 2);
    EXPECT_EQ(map.Size(), 1);
    EXPECT_FALSE(map.HasValue(1));
    EXPECT_TRUE(map.HasValue(2));

    map.Set("b", "y", 3);
    map.Set("b", "z", 4);
    // Length counts first-level keys, here a and b; Size counts pairs, here a/x, b/y and b/z.
    EXPECT_EQ(map.Length(), 2);
    EXPECT_EQ(map.Size(), 3);
    EXPECT_TRUE(map.HasTwoKey("b", "z"));
    EXPECT_FALSE(map.HasTwoKey("b", "x"));
    EXPECT_FALSE(map.HasTwoKey("c", "x"));

    EXPECT_FALSE(map.DeleteByTwoKey("a", "nope"));
    EXPECT_EQ(map.Size(), 3);
    // x was the last pair under a, so the first-level key goes too, and a second deletion finds
    // nothing.
    EXPECT_TRUE(map.DeleteByTwoKey("a", "x"));
    EXPECT_FALSE(map.HasKey("a"));
    EXPECT_EQ(map.Length(), 1);
    EXPECT_FALSE(map.DeleteByTwoKey("a", "x"));
    EXPECT_FALSE(map.HasValue(2));

    // A missing pair reads as 0, just like a stored 0; HasTwoKey is the call that tells them
    // apart.
    EXPECT_EQ(map.GetByTwoKey("absent", "x"), 0);
    EXPECT_EQ(map.GetByKey("absent"), nullptr);
    EXPECT_EQ(map.GetByKey("b")->Count(), 2);

    EXPECT_TRUE(map.DeleteByKey("b"));
    EXPECT_FALSE(map.DeleteByKey("b"));
    EXPECT_FALSE(map.HasValue(3));
    EXPECT_EQ(map.Size(), 0);

    map.Set("c", "x", 1);
    map.Clear();
    EXPECT_EQ(map.Length(), 0);
    EXPECT_EQ(map.Size(), 0);
    EXPECT_FALSE(map.HasValue(1));
    // Clear drops the contents but not the mode chosen at construction.
    EXPECT_EQ(map.UseReverse(), GetParam());
}

TEST_P(TwoLevelDeepMapTest, UpdateOriginValue) {
    Map ints(GetParam());
    const auto addOne = [](int v) { return v + 1; };
    // The fallback 10 is not used, because the 0 read for a missing int goes to the function as an
    // ordinary value: 0 + 1 = 1.
    ints.UpdateOriginValue("a", "x", 10, addOne);  // a missing int reads as 0
    EXPECT_EQ(ints.GetByTwoKey("a", "x"), 1);
    ints.UpdateOriginValue("a", "x", 10, addOne);
    EXPECT_EQ(ints.GetByTwoKey("a", "x"), 2);

    using Ref = std::shared_ptr<int>;
    // A missing shared_ptr reads as null, and then the fallback is stored without calling the
    // function, which would otherwise dereference null. The second update finds 10 and stores 10 *
    // 2 = 20.
    TwoLevelDeepMap<std::string, std::string, Ref> refs(GetParam());
    const Ref fallback = std::make_shared<int>(10);
    int calls = 0;
    const auto twice = [&](const Ref& v) {
        ++calls;
        return std::make_shared<int>(*v * 2);
    };
    refs.UpdateOriginValue("a", "x", fallback, twice);
    EXPECT_EQ(refs.GetByTwoKey("a", "x"), fallback);
    EXPECT_EQ(calls, 0);
    refs.UpdateOriginValue("a", "x", fallback, twice);
    EXPECT_EQ(*refs.GetByTwoKey("a", "x"), 20);
    EXPECT_EQ(calls, 1);

    // A failing function stores nothing.
    EXPECT_THROW(ints.UpdateOriginValue("b", "y", 0, [](int) -> int { throw FormatException("no"); }), FormatException);
    EXPECT_FALSE(ints.HasTwoKey("b", "y"));
}

TEST_P(TwoLevelDeepMapTest, ForeachStopsTheWholeWalk) {
    Map map(GetParam());
    map.Set("a", "x", 1);
    map.Set("a", "y", 2);
    map.Set("b", "z", 3);
    int calls = 0;
    map.Foreach([&](const std::string&, const std::string&, int) {
        ++calls;
        return false;
    });
    // Key a has two pairs and b has one. If false ended just the inner walk, the callback would
    // also run for the other key and the count would be 2.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(TriplesOf(map), (std::set<Triple>{{"a", "x", 1}, {"a", "y", 2}, {"b", "z", 3}}));
}

// What a change made by the Foreach callback does to the walk.
TEST_P(TwoLevelDeepMapTest, ChangesDuringForeach) {
    // change receives the key being walked and the other one, since which of the two comes first
    // is up to the map.
    struct Case {
        const char* name;
        std::function<void(Map&, const std::string& walkedKey, const std::string& otherKey)> change;
        bool breaksWalk;
    };
    // Changes to the first-level keys or to the walked inner map break the walk. Setting p to 1
    // repeats the stored value and writes nothing. Another inner map may change freely here, as
    // the change is made at the first pair, before that map is walked.
    const Case cases[] = {
        {"add a first-level key", [](Map& m, auto&, auto&) { m.Set("new", "n", 9); }, true},
        {"remove the walked first-level key", [](Map& m, auto& k, auto&) { m.DeleteByKey(k); }, true},
        {"remove another first-level key", [](Map& m, auto&, auto& o) { m.DeleteByKey(o); }, true},
        {"add a pair to the walked inner map", [](Map& m, auto& k, auto&) { m.Set(k, "n", 9); }, true},
        {"replace a pair of the walked inner map", [](Map& m, auto& k, auto&) { m.Set(k, "p", 9); }, true},
        {"remove a pair of the walked inner map", [](Map& m, auto& k, auto&) { m.DeleteByTwoKey(k, "q"); }, true},
        {"set an equal value", [](Map& m, auto& k, auto&) { m.Set(k, "p", 1); }, false},
        {"add a pair to another inner map", [](Map& m, auto&, auto& o) { m.Set(o, "n", 9); }, false},
        {"replace a pair of another inner map", [](Map& m, auto&, auto& o) { m.Set(o, "p", 9); }, false},
        {"change the walked inner map from outside", [](Map& m, auto& k, auto&) { m.GetByKey(k)->Set("n", 9); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Map map(GetParam());
        // Both keys get the same pairs, so p, q and the value 1 named in the table exist whichever
        // key is walked first.
        for (const char* k1 : {"a", "b"}) {
            map.Set(k1, "p", 1);
            map.Set(k1, "q", 2);
        }
        bool changed = false;
        const auto walk = [&] {
            map.Foreach([&](const std::string& k1, const std::string&, int) {
                // Makes the change once, at the first pair; without the flag a surviving walk
                // would repeat it at each pair.
                if (!changed) {
                    changed = true;
                    c.change(map, k1, k1 == "a" ? "b" : "a");
                }
                return true;
            });
        };
        if (c.breaksWalk)
            EXPECT_THROW(walk(), InvalidOperationException);
        else
            EXPECT_NO_THROW(walk());
    }
}

// Bool() supplies false and true, and the lambda names the two runs Off and On.
INSTANTIATE_TEST_SUITE_P(Reverse, TwoLevelDeepMapTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "On" : "Off"; });

TEST(TwoLevelDeepMapReverseTest, ReverseEntryFollowsTheLatestSet) {
    Map map(true);
    map.Set("a", "x", 5);
    map.Set("b", "y", 5);
    // The second Set moved the entry for 5 from a/x to b/y, so b/y is the pair that goes, and b
    // with it. The entry is used up, which is why HasValue denies a 5 that a/x still holds.
    map.DeleteValue(5);
    EXPECT_FALSE(map.HasTwoKey("b", "y"));
    EXPECT_FALSE(map.HasKey("b"));
    EXPECT_FALSE(map.HasValue(5));  // exact only while values are unique
    EXPECT_EQ(map.GetByTwoKey("a", "x"), 5);
    map.DeleteValue(5);  // no reverse entry left: nothing happens
    EXPECT_EQ(map.Size(), 1);

    // An equal value leaves the reverse entry where it was.
    Map same(true);
    same.Set("a", "x", 7);
    same.Set("b", "y", 7);
    // a/x already holds 7, so this Set does nothing and the entry keeps pointing at b/y. Had it
    // been moved back, DeleteValue would remove a/x instead.
    same.Set("a", "x", 7);
    same.DeleteValue(7);
    EXPECT_TRUE(same.HasTwoKey("a", "x"));
    EXPECT_FALSE(same.HasTwoKey("b", "y"));

    // Removing a first-level key drops the reverse entries of all its values,
    // even one that points under another key.
    Map wide(true);
    wide.Set("a", "x", 1);
    wide.Set("b", "z", 1);
    wide.Set("a", "y", 2);
    // The values under a are 1 and 2, and the entries for both are erased, although the one for 1
    // pointed at b/z by then. The pair b/z itself stays.
    wide.DeleteByKey("a");
    EXPECT_FALSE(wide.HasValue(1));
    EXPECT_FALSE(wide.HasValue(2));
    EXPECT_EQ(wide.GetByTwoKey("b", "z"), 1);
}

TEST(TwoLevelDeepMapReverseTest, DeleteValueByScanHonoursTimes) {
    Map map(false);
    map.Set("a", "x", 5);
    map.Set("a", "y", 5);
    map.Set("b", "z", 5);
    map.Set("b", "w", 5);
    map.Set("b", "v", 6);
    // Counts the pairs holding a value by walking them, since HasValue cannot say how many there
    // are.
    const auto holding = [&](int value) {
        int n = 0;
        map.Foreach([&](auto&, auto&, int v) {
            n += v == value;
            return true;
        });
        return n;
    };
    // Four pairs hold 5. Without a second argument one goes, leaving 3; a limit of 2 leaves 1; a
    // limit of 0 means no limit and takes the last.
    map.DeleteValue(5);
    EXPECT_EQ(holding(5), 3);
    map.DeleteValue(5, 2);
    EXPECT_EQ(holding(5), 1);
    map.DeleteValue(5, 0);
    EXPECT_EQ(holding(5), 0);
    EXPECT_TRUE(map.HasTwoKey("b", "v"));
    EXPECT_TRUE(map.HasKey("a"));  // emptied by the scan: the key stays
    EXPECT_EQ(map.Length(), 2);
    EXPECT_EQ(map.Size(), 1);

    map.Set("c", "x", 5);
    map.Set("d", "x", 5);
    // A negative limit also means no limit: the new pairs under c and d both go.
    map.DeleteValue(5, -3);
    EXPECT_FALSE(map.HasValue(5));
}

TEST(TwoLevelDeepMapReverseTest, NullKeysAndValues) {
    using Ref = std::shared_ptr<int>;
    TwoLevelDeepMap<Ref, std::string, Ref> reverse(true);
    const Ref key = std::make_shared<int>(1);
    EXPECT_THROW(reverse.Set(nullptr, "x", key), ArgumentNullException);
    // With the reverse map on a value serves as a key there, so null is refused as a value too,
    // and by HasValue and DeleteValue as well.
    EXPECT_THROW(reverse.Set(key, "x", nullptr), ArgumentNullException);
    EXPECT_EQ(reverse.Size(), 0);  // refused before anything was stored
    EXPECT_THROW(reverse.HasValue(nullptr), ArgumentNullException);
    EXPECT_THROW(reverse.DeleteValue(nullptr), ArgumentNullException);
    EXPECT_THROW(reverse.HasKey(nullptr), ArgumentNullException);

    TwoLevelDeepMap<std::string, std::string, Ref> plain(false);
    // Without a reverse map null is an ordinary value that can be stored, found and replaced.
    plain.Set("a", "x", nullptr);
    EXPECT_TRUE(plain.HasValue(nullptr));
    plain.Set("a", "x", key);  // replacing a null value
    EXPECT_EQ(plain.GetByTwoKey("a", "x"), key);
    plain.DeleteValue(key);
    EXPECT_EQ(plain.Size(), 0);
}

// Random operations against a std model of the same rules.
TEST(TwoLevelDeepMapReverseTest, MatchesAModel) {
    for (const bool useReverse : {false, true}) {
        for (const unsigned seed : {11u, 12u, 13u}) {
            SCOPED_TRACE(testing::Message() << "reverse " << useReverse << " seed " << seed);
            std::mt19937 rng(seed);
            TwoLevelDeepMap<int, int, int> map(useReverse);
            std::map<int, std::map<int, int>> model;
            // Models the reverse map: a value leads to the pair that last received it, so equal
            // values share one entry.
            std::map<int, std::pair<int, int>> reverse;
            const auto pairsOf = [&] {
                std::set<std::tuple<int, int, int>> pairs;
                map.Foreach([&](int k1, int k2, int v) {
                    pairs.emplace(k1, k2, v);
                    return true;
                });
                return pairs;
            };
            for (int step = 0; step < 3000; ++step) {
                const int k1 = static_cast<int>(rng() % 6);
                const int k2 = static_cast<int>(rng() % 6);
                const int value = static_cast<int>(rng() % 10);
                // Three draws in eight set a pair, against one each for the deletions and the
                // queries, so the map does not drain.
                switch (rng() % 8) {
                case 0:
                case 1:
                case 2: {
                    map.Set(k1, k2, value);
                    // This may create an empty inner map, but a new one cannot hold k2, so the
                    // code below goes on to fill it.
                    auto& inner = model[k1];
                    auto old = inner.find(k2);
                    // An equal value leaves before the reverse model is touched, as in the map,
                    // where such a Set does not move the entry.
                    if (old != inner.end() && old->second == value) break;
                    // Drops the entry of the replaced value even if it points at another pair that
                    // holds the same value.
                    if (old != inner.end() && useReverse) reverse.erase(old->second);
                    inner[k2] = value;
                    if (useReverse) reverse[value] = {k1, k2};
                    break;
                }
                case 3: {
                    auto inner = model.find(k1);
                    const bool present = inner != model.end() && inner->second.count(k2);
                    ASSERT_EQ(map.DeleteByTwoKey(k1, k2), present);
                    if (!present) break;
                    // Done before the pair is erased, because the value that names the entry is
                    // read from it.
                    if (useReverse) reverse.erase(inner->second[k2]);
                    inner->second.erase(k2);
                    if (inner->second.empty()) model.erase(inner);
                    break;
                }
                case 4: {
                    auto inner = model.find(k1);
                    ASSERT_EQ(map.DeleteByKey(k1), inner != model.end());
                    if (inner == model.end()) break;
                    if (useReverse)
                        for (auto& [k, v] : inner->second) reverse.erase(v);
                    model.erase(inner);
                    break;
                }
                case 5: {
                    const int times = static_cast<int>(rng() % 4);
                    if (useReverse) {
                        // The limit has no effect in this mode: there is at most one entry for the
                        // value, so at most one pair goes.
                        map.DeleteValue(value, times);
                        auto node = reverse.find(value);
                        if (node == reverse.end()) break;
                        // Copies both keys out, since erasing the entry on the next line
                        // invalidates node.
                        const auto [r1, r2] = node->second;
                        reverse.erase(node);
                        // The pair is sure to exist, as whatever replaces or removes a pair also
                        // erases the entry of its value; so model[r1] finds an inner map and does
                        // not create one.
                        auto& inner = model[r1];
                        inner.erase(r2);
                        if (inner.empty()) model.erase(r1);
                        break;
                    }
                    // The scan's order is the map's own: check which pairs went.
                    const auto before = pairsOf();
                    map.DeleteValue(value, times);
                    const auto after = pairsOf();
                    int holding = 0;
                    for (const auto& [a, b, v] : before) holding += v == value;
                    // With a limit of 3 and two pairs holding the value, 2 must go; a limit of 0
                    // takes them all.
                    const int expected = times <= 0 ? holding : std::min(times, holding);
                    ASSERT_EQ(static_cast<int>(before.size() - after.size()), expected);
                    for (const auto& [a, b, v] : before) {
                        // The scan may choose any of the matching pairs, so the model follows the
                        // map's choice, after checking that a vanished pair really held the value.
                        if (after.count({a, b, v})) continue;
                        ASSERT_EQ(v, value);
                        model[a].erase(b);  // emptied inner maps stay
                    }
                    break;
                }
                case 6: {
                    bool has = false;
                    if (useReverse) {
                        // Asks the reverse model and not the pairs, because in this mode a value
                        // can still be stored after its entry is gone.
                        has = reverse.count(value) > 0;
                    } else {
                        for (auto& [k, inner] : model)
                            for (auto& [k2b, v] : inner) has = has || v == value;
                    }
                    ASSERT_EQ(map.HasValue(value), has);
                    auto inner = model.find(k1);
                    const bool pair = inner != model.end() && inner->second.count(k2);
                    ASSERT_EQ(map.HasTwoKey(k1, k2), pair);
                    ASSERT_EQ(map.GetByTwoKey(k1, k2), pair ? inner->second[k2] : 0);
                    break;
                }
                default:
                    // Clears about once in 400 steps, so the contents have time to build up in
                    // between.
                    if (rng() % 50 == 0) {
                        map.Clear();
                        model.clear();
                        reverse.clear();
                    }
                }
                // An inner map emptied by the scan still counts in Length but adds 0 to Size, so
                // the two are compared separately.
                ASSERT_EQ(map.Length(), static_cast<int>(model.size()));
                int size = 0;
                for (auto& [k, inner] : model) size += static_cast<int>(inner.size());
                ASSERT_EQ(map.Size(), size);
            }
            std::set<std::tuple<int, int, int>> expected;
            for (auto& [k1, inner] : model)
                for (auto& [k2, v] : inner) expected.emplace(k1, k2, v);
            ASSERT_EQ(pairsOf(), expected);
        }
    }
}

}  // namespace
}  // namespace Framework::DataStruct
