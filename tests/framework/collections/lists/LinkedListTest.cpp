/*
 * Tests a doubly linked list whose nodes are shared pointers that callers may keep, remove and
 * link again. A node knows the list it belongs to, and the list refuses nodes and anchors that
 * belong elsewhere or are already linked. ExpectLinks compares a list in both directions with the
 * expected values after changes. Iterators are held to a stricter rule than nodes: they throw once
 * the structure of the list has changed.
 */
#include "framework/collections/lists/LinkedList.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace Framework {
namespace {

template <class T>
std::vector<T> Items(const LinkedList<T>& list) {
    return std::vector<T>(list.begin(), list.end());
}

// Walks both ways, so a broken back link shows as well as a broken forward one.
template <class T>
void ExpectLinks(const LinkedList<T>& list, const std::vector<T>& expected) {
    std::vector<T> forward, backward;
    for (auto node = list.First(); node; node = node->Next()) {
        // Compares addresses, so a node that still names an earlier owner, for instance after a
        // move, fails here.
        EXPECT_EQ(node->List(), &list);
        forward.push_back(node->Value());
    }
    // Inserting at the front turns the backward walk round, so both walks can be compared with the
    // same expected vector.
    for (auto node = list.Last(); node; node = node->Previous()) backward.insert(backward.begin(), node->Value());
    EXPECT_EQ(forward, expected);
    EXPECT_EQ(backward, expected);
    EXPECT_EQ(list.Count(), static_cast<int>(expected.size()));
}

TEST(LinkedListTest, AddsAndRemovesAtEveryPosition) {
    LinkedList<std::string> list;
    // The list grows as b, then a b, a b d, a b c d and a b c d e, so nodes are linked at the
    // head, at the tail and between two others.
    auto b = list.AddLast("b");
    list.AddFirst("a");
    auto d = list.AddLast("d");
    list.AddBefore(d, "c");
    list.AddAfter(d, "e");
    ExpectLinks(list, {"a", "b", "c", "d", "e"});

    // Takes one inner node, then the head a and the tail e, which leaves c and d.
    list.Remove(b);
    list.RemoveFirst();
    list.RemoveLast();
    ExpectLinks(list, {"c", "d"});
    // Removal by value reports a miss as false, whereas removal by node throws if the node is not
    // in this list.
    EXPECT_TRUE(list.Remove(std::string("d")));
    EXPECT_FALSE(list.Remove(std::string("zz")));
    ExpectLinks(list, {"c"});
    EXPECT_EQ(list.Find("c"), list.First());
    EXPECT_FALSE(list.Find("a"));
}

TEST(LinkedListTest, HeldNodesOutliveMembershipAndMoveBetweenLists) {
    LinkedList<int> list;
    auto one = list.AddLast(1);
    auto two = list.AddLast(2);
    // Removal must clear the links on both sides: those held by the node and the one its neighbour
    // had to it.
    list.Remove(one);
    EXPECT_EQ(one->List(), nullptr);
    EXPECT_FALSE(one->Next());
    EXPECT_FALSE(two->Previous());
    EXPECT_EQ(one->Value(), 1);

    LinkedList<int> other;
    // Links the held node itself, so the same pointer now reports the other list.
    other.AddFirst(one);
    EXPECT_EQ(one->List(), &other);
    {
        LinkedList<int> doomed;
        auto three = doomed.AddLast(3);
        // two lets go of its old node, which list still links, and keeps doomed's node alive
        // beyond the block.
        two = three;
    }
    EXPECT_EQ(two->List(), nullptr);  // its list died; the node is detached, not dangling
    EXPECT_EQ(two->Value(), 3);
}

TEST(LinkedListTest, RefusesForeignAndLinkedNodes) {
    LinkedList<int> list;
    LinkedList<int> other;
    auto mine = list.AddLast(1);
    auto foreign = other.AddLast(2);
    // A node may be made without any list.
    auto detached = std::make_shared<LinkedListNode<int>>(3);
    struct Case {
        const char* name;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"remove a node of another list", [&] { list.Remove(foreign); }},
        {"remove a detached node", [&] { list.Remove(detached); }},
        {"anchor in another list", [&] { list.AddBefore(foreign, 9); }},
        {"anchor detached", [&] { list.AddAfter(detached, 9); }},
        {"link a node already in this list", [&] { list.AddLast(mine); }},
        {"link a node of another list", [&] { list.AddFirst(foreign); }},
        {"remove first of an empty list", [&] { LinkedList<int>().RemoveFirst(); }},
        {"remove last of an empty list", [&] { LinkedList<int>().RemoveLast(); }},
    };
    // A refused call must leave both lists as they were, which also lets the cases share them.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(c.run(), InvalidOperationException);
        ExpectLinks(list, {1});
        ExpectLinks(other, {2});
    }
    // A missing node is an argument error; the cases above are errors of state.
    EXPECT_THROW(list.AddLast(LinkedList<int>::NodePtr()), ArgumentNullException);
}

TEST(LinkedListTest, WalkFailsAfterAnyStructuralChange) {
    struct Case {
        const char* name;
        std::function<void(LinkedList<int>&)> change;
    };
    const Case cases[] = {
        {"add", [](LinkedList<int>& l) { l.AddLast(9); }},
        {"remove", [](LinkedList<int>& l) { l.RemoveFirst(); }},
        {"clear", [](LinkedList<int>& l) { l.Clear(); }},
        {"relink a held node", [](LinkedList<int>& l) {
             // The list has three entries again afterwards, so comparing counts alone would not
             // notice this change.
             auto n = l.Last();
             l.Remove(n);
             l.AddFirst(n);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LinkedList<int> list;
        for (int i = 0; i < 3; ++i) list.AddLast(i);
        // Taken before the change; afterwards both advancing and reading must throw, even after
        // Clear has dropped the node it stood on.
        auto it = list.begin();
        c.change(list);
        EXPECT_THROW(++it, InvalidOperationException);
        EXPECT_THROW(*it, InvalidOperationException);
    }
    // A value written through a node is no structural change.
    LinkedList<int> list;
    list.AddLast(1);
    auto it = list.begin();
    list.First()->SetValue(5);
    // The iterator reads the value from the node at this moment and keeps no earlier copy.
    EXPECT_EQ(*it, 5);
}

TEST(LinkedListTest, ClearDetachesEveryNodeOfALongList) {
    LinkedList<int> list;
    auto first = list.AddLast(0);
    // Long enough that nodes releasing one another recursively would nest about 200000 calls deep.
    for (int i = 1; i < 200000; ++i) list.AddLast(i);
    auto last = list.Last();
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_FALSE(list.First());
    EXPECT_EQ(first->List(), nullptr);
    EXPECT_EQ(last->List(), nullptr);
    EXPECT_FALSE(first->Next());
    // A node detached by Clear can be linked again like a new one, without bringing its old
    // neighbours along.
    list.AddLast(first);
    ExpectLinks(list, {0});
}

TEST(LinkedListTest, MoveRepointsTheNodes) {
    LinkedList<int> source;
    auto node = source.AddLast(1);
    source.AddLast(2);
    LinkedList<int> target(std::move(source));
    EXPECT_EQ(node->List(), &target);
    ExpectLinks(target, {1, 2});
    EXPECT_EQ(source.Count(), 0);  // NOLINT(bugprone-use-after-move): moved-from is empty
    // Works only because the move made target the owner of the node; otherwise Remove would throw.
    target.Remove(node);
    ExpectLinks(target, {2});
}

TEST(LinkedListTest, CopyToChecksRoomBeforeWriting) {
    LinkedList<int> list;
    for (int i = 1; i <= 3; ++i) list.AddLast(i);
    std::vector<int> array(5, 0);
    // Three values from offset 2 need exactly the five places there are.
    list.CopyTo(array, 2);
    EXPECT_EQ(array, (std::vector<int>{0, 0, 1, 2, 3}));
    std::vector<int> shortArray(4, 0);
    // Offset 2 of 4 leaves two places for three values, and offset 5 lies past the end; a negative
    // offset has its own exception type.
    EXPECT_THROW(list.CopyTo(shortArray, 2), ArgumentException);
    EXPECT_THROW(list.CopyTo(shortArray, 5), ArgumentException);
    EXPECT_THROW(list.CopyTo(shortArray, -1), ArgumentOutOfRangeException);
    // None of the failed calls wrote even the values that would have fitted.
    EXPECT_EQ(shortArray, (std::vector<int>(4, 0)));
}

}  // namespace
}  // namespace Framework
