/*
 * Pins down OrderedSet: positions and moves, refusal of null, custom comparers, copying, stale
 * iterators, the live read-only view and the reuse of list nodes. Several tests start from Abc, a
 * set of a, b and c, and read the result back with Items. The node tests compare element addresses
 * through NodeOf instead, because reuse does not show in the values. Released nodes go to a pool
 * shared by the sets of one thread, so those tests rest on the exact order of removals and
 * additions.
 */
#include "framework/collections/sets/OrderedSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Framework::Extensions::Collections {
namespace {

// The hash and equality types are parameters so that sets with a custom comparer can be read as
// well.
template <class T, class H, class E>
std::vector<T> Items(const OrderedSet<T, H, E>& set) {
    return std::vector<T>(set.begin(), set.end());
}

OrderedSet<std::string> Abc() {
    OrderedSet<std::string> set;
    for (const char* s : {"a", "b", "c"}) set.Add(s);
    return set;
}

// The address of an element is the address of its list node's value, so it
// tells which node holds it.
template <class T>
const T* NodeOf(const OrderedSet<T>& set, const T& item) {
    // The loop variable has to be a reference, since a copy would yield the address of a local.
    for (const T& element : set)
        if (element == item) return &element;
    return nullptr;
}

TEST(OrderedSetTest, AddsRemovesAndKeepsOrder) {
    OrderedSet<std::string> set = Abc();
    EXPECT_FALSE(set.Add("a"));
    EXPECT_EQ(Items(set), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(set.Remove("b"));
    EXPECT_FALSE(set.Remove("b"));
    set.Add("b");
    EXPECT_EQ(Items(set), (std::vector<std::string>{"a", "c", "b"}));
    EXPECT_EQ(set.IndexOf("b"), 2);
    EXPECT_EQ(set.IndexOf("z"), -1);
    EXPECT_TRUE(set.Contains("c"));
    EXPECT_FALSE(set.IsReadOnly());
    set.Clear();
    EXPECT_EQ(set.Count(), 0);
    EXPECT_FALSE(set.Contains("a"));
}

TEST(OrderedSetTest, InsertPlacesOrMovesByPosition) {
    struct Case {
        int index;
        const char* item;
        std::vector<std::string> expected;
    };
    // An index outside the list is clamped: 99 appends and -1 goes to the front. An item already
    // present is moved, not duplicated. For {1, "a"}, taking a out leaves b and c, and position 1
    // then lies between them, giving b, a, c. For {1, "b"} the item lands where it was.
    const Case cases[] = {
        {1, "x", {"a", "x", "b", "c"}},
        {3, "y", {"a", "b", "c", "y"}},
        {99, "y", {"a", "b", "c", "y"}},
        {-1, "z", {"z", "a", "b", "c"}},
        {0, "c", {"c", "a", "b"}},
        {2, "a", {"b", "c", "a"}},  // counted after a left its place
        {1, "b", {"a", "b", "c"}},
        {1, "a", {"b", "a", "c"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.index) + " " + c.item);
        OrderedSet<std::string> set = Abc();
        set.Insert(c.index, c.item);
        EXPECT_EQ(Items(set), c.expected);
        // A move must not leave a second entry behind, so Count stays 3 in the rows that name an
        // existing element.
        EXPECT_EQ(set.Count(), static_cast<int>(c.expected.size()));
        EXPECT_TRUE(set.Contains(c.item));
        auto expectedIndex = std::find(c.expected.begin(), c.expected.end(), c.item) - c.expected.begin();
        EXPECT_EQ(set.IndexOf(c.item), expectedIndex);
    }
}

TEST(OrderedSetTest, RemoveAtRefusesMissingPositions) {
    OrderedSet<std::string> set = Abc();
    set.RemoveAt(1);
    EXPECT_EQ(Items(set), (std::vector<std::string>{"a", "c"}));
    EXPECT_FALSE(set.Contains("b"));
    set.RemoveAt(-4);  // no step taken: the first element
    EXPECT_EQ(Items(set), (std::vector<std::string>{"c"}));
    // Position 1 is one past the single element left. Too large an index is refused here, while
    // Insert would clamp it and a negative one is still taken as the front.
    EXPECT_THROW(set.RemoveAt(1), InvalidOperationException);
    EXPECT_EQ(Items(set), (std::vector<std::string>{"c"}));
    set.RemoveAt(0);
    EXPECT_THROW(set.RemoveAt(0), InvalidOperationException);
}

TEST(OrderedSetTest, NullItemsAreRefusedByName) {
    OrderedSet<std::shared_ptr<int>> set;
    struct Case {
        const char* name;
        // The lambdas capture the set by reference, which a plain function pointer could not hold.
        std::function<void()> run;
    };
    const Case cases[] = {
        {"Add", [&] { set.Add(nullptr); }},
        {"Remove", [&] { set.Remove(nullptr); }},
        {"Insert", [&] { set.Insert(0, nullptr); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // EXPECT_THROW would check the type alone. Catching by hand lets the test read the
        // message, which must be exactly the parameter's name.
        try {
            c.run();
            FAIL() << "accepted a null item";
        } catch (const ArgumentNullException& e) {
            EXPECT_STREQ(e.what(), "item");
        }
    }
    // A lookup answers false for null instead of throwing, as null cannot be a member.
    EXPECT_FALSE(set.Contains(nullptr));
    EXPECT_EQ(set.Count(), 0);
}

// Has to agree with CaseInsensitiveEqual: strings that compare equal must hash alike, or Alpha and
// ALPHA could land in different buckets and both be added. Both types therefore fold characters
// with tolower.
struct CaseInsensitiveHash {
    std::size_t operator()(const std::string& s) const {
        std::string lower(s);
        // Taking unsigned char matters, because tolower is undefined for negative values other
        // than EOF, and plain char may be signed.
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        return std::hash<std::string>{}(lower);
    }
};
struct CaseInsensitiveEqual {
    bool operator()(const std::string& a, const std::string& b) const {
        // The form with four iterators also compares lengths, so a prefix does not pass as equal
        // and b is not read past its end.
        return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                          [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
    }
};

TEST(OrderedSetTest, AComparerGovernsMembershipAndIndexOf) {
    OrderedSet<std::string, CaseInsensitiveHash, CaseInsensitiveEqual> set(4, CaseInsensitiveEqual{});
    EXPECT_TRUE(set.Add("Alpha"));
    EXPECT_FALSE(set.Add("ALPHA"));
    EXPECT_TRUE(set.Add("beta"));
    EXPECT_TRUE(set.Contains("alpha"));
    EXPECT_EQ(set.IndexOf("BETA"), 1);
    // Removal uses the comparer too, so this spelling takes out the stored Alpha.
    EXPECT_TRUE(set.Remove("aLpHa"));
    EXPECT_EQ(Items(set), (std::vector<std::string>{"beta"}));
    EXPECT_THROW((OrderedSet<std::string>(-1)), ArgumentOutOfRangeException);
}

TEST(OrderedSetTest, CopyToWritesWhatFitsThenFails) {
    OrderedSet<std::string> set = Abc();
    std::vector<std::string> array(4);
    set.CopyTo(array, 1);
    EXPECT_EQ(array, (std::vector<std::string>{"", "a", "b", "c"}));
    std::vector<std::string> shortArray(3);
    // From index 1 there is room for a and b, and c then fails. What was written stays, so a
    // caller who catches the exception holds a partly filled array.
    EXPECT_THROW(set.CopyTo(shortArray, 1), ArgumentOutOfRangeException);
    EXPECT_EQ(shortArray, (std::vector<std::string>{"", "a", "b"}));
}

TEST(OrderedSetTest, WalksFailOnceTheSetChanged) {
    OrderedSet<std::string> set = Abc();
    struct Case {
        const char* name;
        std::function<void(OrderedSet<std::string>&)> change;
    };
    // Moving an element leaves Count unchanged, so a check based on the count would miss the
    // Insert row.
    const Case cases[] = {
        {"Add", [](auto& s) { s.Add("d"); }},
        {"Remove", [](auto& s) { s.Remove("a"); }},
        {"Insert moving an element", [](auto& s) { s.Insert(0, "c"); }},
        {"RemoveAt", [](auto& s) { s.RemoveAt(0); }},
        {"Clear", [](auto& s) { s.Clear(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OrderedSet<std::string> s = Abc();
        // The iterator stands on a. Remove, RemoveAt and Clear take that very element away, so the
        // check must come before the iterator relies on its node.
        auto it = s.begin();
        c.change(s);
        EXPECT_THROW(++it, InvalidOperationException);
    }
}

std::vector<std::string> Walk(StackOnlyIReadOnlyCollection<std::string> view) {
    std::vector<std::string> out;
    for (auto e = view.GetEnumerator(); e.MoveNext();) out.push_back(e.Current());
    return out;
}

TEST(OrderedSetTest, ConvertsIntoALiveReadOnlyView) {
    OrderedSet<std::string> set = Abc();
    const StackOnlyIReadOnlyCollection<std::string> view = set;
    EXPECT_EQ(view.Count(), 3);
    // c is already present and only moves, so with d the view counts four elements and not five.
    set.Insert(0, "c");
    set.Add("d");
    EXPECT_EQ(view.Length(), 4);
    EXPECT_EQ(Walk(view), (std::vector<std::string>{"c", "a", "b", "d"}));
    auto e = view.GetEnumerator();
    ASSERT_TRUE(e.MoveNext());
    // d lies well after the enumerator, which stands on c, yet the next step still fails.
    set.RemoveAt(3);
    EXPECT_THROW(e.MoveNext(), InvalidOperationException);
}

TEST(OrderedSetTest, ARemovedNodeIsTheNextOneHandedOut) {
    OrderedSet<std::string> first = Abc();
    OrderedSet<std::string> second;
    // The address is taken while b is still in the set, since NodeOf could not find it afterwards.
    // A different set then receives the node, which shows that the pool is not owned by one set.
    const std::string* freed = NodeOf(first, std::string("b"));
    first.Remove("b");
    second.Add("z");
    EXPECT_EQ(NodeOf(second, std::string("z")), freed);

    // Last in, first out, across RemoveAt and Insert as well.
    const std::string* a = NodeOf(first, std::string("a"));
    const std::string* c = NodeOf(first, std::string("c"));
    // The node of a is released first and that of c second, so c's is on top: y gets it, and x
    // gets a's.
    first.RemoveAt(0);
    first.Remove("c");
    second.Insert(0, "y");
    second.Add("x");
    EXPECT_EQ(NodeOf(second, std::string("y")), c);
    EXPECT_EQ(NodeOf(second, std::string("x")), a);
}

// Each thread has its own pool, capped at 1,024 nodes. Run on fresh threads
// so no earlier test's nodes are pooled.
TEST(OrderedSetThreads, EachThreadPoolsAtMostTheCap) {
    std::thread([] {
        // This is 76 above the cap, so the last 76 releases meet a full pool.
        constexpr int kNodes = 1100;
        OrderedSet<int> set;
        std::vector<const int*> nodes;
        for (int i = 0; i < kNodes; ++i) {
            set.Add(i);
            nodes.push_back(NodeOf(set, i));
        }
        for (int i = 0; i < kNodes; ++i) set.Remove(i);  // the pool keeps nodes 0 to 1,023

        OrderedSet<int> reuse;
        for (int i = 0; i < 1024; ++i) {
            reuse.Add(kNodes + i);
            // Node 1,023 was pooled last and comes out first: i = 0 expects nodes[1023], and i =
            // 1023 expects nodes[0].
            ASSERT_EQ(NodeOf(reuse, kNodes + i), nodes[static_cast<std::size_t>(1023 - i)]) << i;
        }
        reuse.Add(-1);  // the pool is empty now: a fresh node
        const int* fresh = NodeOf(reuse, -1);
        // The search covers the 1,024 pooled nodes alone. The allocator may hand back the address
        // of one of the 76 nodes beyond the cap, and that would be no error.
        EXPECT_EQ(std::find(nodes.begin(), nodes.begin() + 1024, fresh), nodes.begin() + 1024);

        // A node released here is not handed out on another thread.
        reuse.Remove(-1);
        // The inner thread starts with an empty pool and has to allocate. The outer thread's pool
        // still holds fresh, so the new node cannot have the same address.
        std::thread([fresh] {
            OrderedSet<int> other;
            other.Add(7);
            EXPECT_NE(NodeOf(other, 7), fresh);
        }).join();
        // Back on the outer thread, the node released from reuse is still on top of the pool.
        OrderedSet<int> here;
        here.Add(8);
        EXPECT_EQ(NodeOf(here, 8), fresh);
    }).join();
}

}  // namespace
}  // namespace Framework::Extensions::Collections
