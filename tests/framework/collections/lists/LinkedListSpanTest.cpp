/*
 * Checks a span that views part of a linked list, from a first node up to but not including a
 * terminal node. The span keeps the nodes and not copies of the values, so its walks follow the
 * list as it is now. Tests build a span, change the list under it and then expect either the new
 * contents or an InvalidOperationException when one of the nodes it depends on has left.
 */
#include "framework/collections/lists/LinkedListSpan.h"
#include "support/CollectionWalks.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Framework {
namespace {

using Testing::Walk;

// x, a, b, c, t, y: the span (a, t) is the run a, b, c.
struct SpanLists {
    // x and y lie outside the span on either side, so a walk that starts too early or runs past t
    // shows up in the results.
    SpanLists() {
        list.AddLast("x");
        a = list.AddLast("a");
        b = list.AddLast("b");
        c = list.AddLast("c");
        t = list.AddLast("t");
        list.AddLast("y");
    }
    LinkedList<std::string> list;
    LinkedList<std::string> elsewhere;
    LinkedList<std::string>::NodePtr a, b, c, t;
};
// SpanLists has no gtest base of its own, so the stale-span test can also create it as a plain
// local, once per case.
struct SpanFixture : SpanLists, ::testing::Test {};

TEST_F(SpanFixture, CountsSearchesAndWalksItsRun) {
    LinkedListSpan<std::string> span(a, t);
    EXPECT_TRUE(span.IsValid());
    EXPECT_EQ(span.First(), a);
    EXPECT_EQ(span.Terminal(), t);
    EXPECT_EQ(span.Count(), 3);
    EXPECT_TRUE(span.Contains("b"));
    EXPECT_FALSE(span.Contains("t"));  // the terminal is not part of the run
    EXPECT_FALSE(span.Contains("x"));
    EXPECT_EQ(Walk(span), (std::vector<std::string>{"a", "b", "c"}));

    auto e = span.GetEnumerator();
    // Current may be read before the first MoveNext and again after Reset, when the enumerator has
    // yielded nothing.
    EXPECT_EQ(e.Current(), "");
    ASSERT_TRUE(e.MoveNext());
    ASSERT_TRUE(e.MoveNext());
    EXPECT_EQ(e.Current(), "b");
    e.Reset();
    EXPECT_EQ(e.Current(), "");
    ASSERT_TRUE(e.MoveNext());
    EXPECT_EQ(e.Current(), "a");
}

TEST_F(SpanFixture, ATerminalBehindItsFirstRunsToTheEndOfTheList) {
    // Both nodes are in the same list, so the span is accepted although a comes before c. The walk
    // from c never meets a and ends with the list itself.
    LinkedListSpan<std::string> span(c, a);
    EXPECT_EQ(Walk(span), (std::vector<std::string>{"c", "t", "y"}));
    EXPECT_EQ(span.Count(), 3);
}

TEST(LinkedListSpanTest, EmptyAndMalformedSpans) {
    // A default span answers Count and Contains as an empty run, but asking it for a walk throws.
    LinkedListSpan<int> empty;
    EXPECT_FALSE(empty.IsValid());
    EXPECT_EQ(empty.Count(), 0);
    EXPECT_FALSE(empty.Contains(0));
    // EXPECT_THROW checks only the type; catching by hand lets the message be compared too.
    try {
        (void)empty.GetEnumerator();
        FAIL() << "walked the empty span";
    } catch (const FrameworkException& e) {
        EXPECT_STREQ(e.what(), "Range is invalid.");
    }
    EXPECT_THROW((void)empty.begin(), FrameworkException);

    LinkedList<int> list;
    auto node = list.AddLast(1);
    // The same node at both ends would be an empty run and is refused as well, so a span that
    // could be built starts out with at least one node.
    const std::pair<LinkedList<int>::NodePtr, LinkedList<int>::NodePtr> malformed[] = {
        {nullptr, node}, {node, nullptr}, {node, node}, {nullptr, nullptr}};
    for (const auto& [first, terminal] : malformed) {
        try {
            LinkedListSpan<int> span(first, terminal);
            FAIL() << "built a malformed span";
        } catch (const FrameworkException& e) {
            EXPECT_STREQ(e.what(), "Range is invalid.");
        }
    }
}

// Once a node of the span has left its list, every use raises; nothing
// follows the stale links.
TEST_F(SpanFixture, StaleSpansRaiseInsteadOfFollowingTheirNodes) {
    struct Case {
        const char* name;
        std::function<void(SpanLists&)> change;
    };
    // A moved node belongs to a list again, so looking only for detached nodes would miss those
    // two cases.
    const Case cases[] = {
        {"first removed", [](SpanLists& f) { f.list.Remove(f.a); }},
        {"terminal removed", [](SpanLists& f) { f.list.Remove(f.t); }},
        {"first moved to another list", [](SpanLists& f) {
             f.list.Remove(f.a);
             f.elsewhere.AddLast(f.a);
         }},
        {"terminal moved to another list", [](SpanLists& f) {
             f.list.Remove(f.t);
             f.elsewhere.AddLast(f.t);
         }},
        {"list cleared", [](SpanLists& f) { f.list.Clear(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each change breaks the membership of its nodes, so each case gets fresh lists instead of
        // the fixture's own.
        SpanLists f;
        LinkedListSpan<std::string> span(f.a, f.t);
        c.change(f);
        EXPECT_THROW(span.Count(), InvalidOperationException);
        EXPECT_THROW(span.Contains("b"), InvalidOperationException);
        EXPECT_THROW((void)span.GetEnumerator(), InvalidOperationException);
    }

    // The list itself dies while a span is held.
    std::optional<LinkedListSpan<std::string>> held;
    {
        LinkedList<std::string> doomed;
        auto first = doomed.AddLast("p");
        // The optional lives outside the block, so the span survives both the list and the local
        // pointer to its first node.
        held.emplace(first, doomed.AddLast("q"));
    }
    EXPECT_THROW(held->Count(), InvalidOperationException);
}

TEST_F(SpanFixture, ANodeRemovedDuringTheWalkStopsItWithAnError) {
    LinkedListSpan<std::string> span(a, t);
    auto e = span.GetEnumerator();
    ASSERT_TRUE(e.MoveNext());  // yields a, now at b
    // b is the node the enumerator would yield next.
    list.Remove(b);
    EXPECT_THROW(e.MoveNext(), InvalidOperationException);
    // So is a walk whose terminal leaves while it runs.
    auto walk2 = span.GetEnumerator();
    // A new walk can start although b is gone, because a and t, the ends of the span, are still
    // linked.
    ASSERT_TRUE(walk2.MoveNext());
    list.Remove(t);
    EXPECT_THROW(walk2.MoveNext(), InvalidOperationException);
    // Relinks the same two nodes and so restores a, b, c, t with y behind them.
    list.AddBefore(c, b);
    list.AddAfter(c, t);

    // A value added inside the run during a walk is met: the walk follows
    // the links as they are.
    LinkedListSpan<std::string> again(a, t);
    auto walk = again.GetEnumerator();
    ASSERT_TRUE(walk.MoveNext());
    // A plain list iterator throws after an add; this walk goes on and meets d just before the
    // terminal.
    list.AddBefore(t, "d");
    std::vector<std::string> rest;
    while (walk.MoveNext()) rest.push_back(walk.Current());
    EXPECT_EQ(rest, (std::vector<std::string>{"b", "c", "d"}));
}

TEST(LinkedListSpanTest, ContainsComparesStoredPointersByIdentity) {
    LinkedList<std::shared_ptr<int>> list;
    auto held = std::make_shared<int>(1);
    auto first = list.AddLast(held);
    // The terminal is a real node that stores a null pointer, not a missing node, so the span is
    // valid.
    auto terminal = list.AddLast(std::shared_ptr<int>());
    LinkedListSpan<std::shared_ptr<int>> span(first, terminal);
    EXPECT_TRUE(span.Contains(held));
    // Equal contents behind a different pointer do not count as a match.
    EXPECT_FALSE(span.Contains(std::make_shared<int>(1)));
    EXPECT_FALSE(span.Contains(nullptr));  // the terminal's null is not in the run
}

}  // namespace
}  // namespace Framework
