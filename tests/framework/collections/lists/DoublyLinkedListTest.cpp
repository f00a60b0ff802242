/*
 * Checks a doubly linked list whose nodes are shared pointers that callers may keep, pass back as
 * positions and insert again. Two helpers read the list forward and backward, and ExpectList
 * compares both walks, so a link mended in one direction only shows up. Most tests change a list
 * through kept nodes and then call ExpectList. Others cover node ownership, changes during a walk
 * and misuse that must throw. The last test repeats the operations at random against a plain
 * vector.
 */
#include "framework/collections/lists/DoublyLinkedList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace Framework::DataStruct {
namespace {

using IntList = DoublyLinkedList<int>;
using NodePtr = IntList::NodePtr;

// Also checks that the walk numbers the nodes from 0 without gaps. Returning true from the
// callback keeps the walk going.
std::vector<int> Forward(const IntList& list) {
    std::vector<int> values;
    int expected = 0;
    list.Foreach([&](int index, const NodePtr& node) {
        EXPECT_EQ(index, expected++);
        values.push_back(node->value);
        return true;
    });
    return values;
}

std::vector<int> Backward(const IntList& list) {
    std::vector<int> values;
    // The backward walk counts down to 0. For an empty list this starts at -1, but the callback is
    // then not called.
    int expected = list.length() - 1;
    list.ForeachBack([&](int index, const NodePtr& node) {
        EXPECT_EQ(index, expected--);
        values.push_back(node->value);
        return true;
    });
    return values;
}

// Both directions agree with `expected`, and so do the ends and the length.
void ExpectList(const IntList& list, const std::vector<int>& expected) {
    EXPECT_EQ(Forward(list), expected);
    std::vector<int> reversed(expected.rbegin(), expected.rend());
    EXPECT_EQ(Backward(list), reversed);
    EXPECT_EQ(list.length(), static_cast<int>(expected.size()));
    if (expected.empty()) {
        EXPECT_EQ(list.head(), nullptr);
        EXPECT_EQ(list.tail(), nullptr);
    } else {
        EXPECT_EQ(list.head()->value, expected.front());
        EXPECT_EQ(list.tail()->value, expected.back());
        EXPECT_EQ(list.head()->previous(), nullptr);
        EXPECT_EQ(list.tail()->next(), nullptr);
    }
}

TEST(DoublyLinkedListTest, PushesAndWalksBothWays) {
    IntList list;
    ExpectList(list, {});
    const NodePtr one = list.PushBack(1);
    const NodePtr two = list.PushBack(2);
    const NodePtr zero = list.PushFront(0);
    ExpectList(list, {0, 1, 2});
    std::vector<std::pair<int, NodePtr>> visits;
    list.Foreach([&](int index, const NodePtr& node) {
        visits.emplace_back(index, node);
        return true;
    });
    // Compares the node pointers and not just the values, so the walk has to hand out the very
    // nodes that the pushes returned.
    EXPECT_EQ(visits, (std::vector<std::pair<int, NodePtr>>{{0, zero}, {1, one}, {2, two}}));
    visits.clear();
    list.ForeachBack([&](int index, const NodePtr& node) {
        visits.emplace_back(index, node);
        return true;
    });
    EXPECT_EQ(visits, (std::vector<std::pair<int, NodePtr>>{{2, two}, {1, one}, {0, zero}}));

    int calls = 0;
    // The comma expression counts the call and then returns false, which ends the walk. Three
    // nodes are there, but each direction makes one call, 2 in all.
    list.Foreach([&](int, const NodePtr&) { return ++calls, false; });
    list.ForeachBack([&](int, const NodePtr&) { return ++calls, false; });
    EXPECT_EQ(calls, 2);
    IntList empty;
    empty.Foreach([&](int, const NodePtr&) { return ++calls, true; });
    empty.ForeachBack([&](int, const NodePtr&) { return ++calls, true; });
    EXPECT_EQ(calls, 2);
}

TEST(DoublyLinkedListTest, InsertsAroundCallerHeldNodes) {
    IntList list;
    const NodePtr five = list.PushBack(5);
    // Inserting after the tail has to move the tail, just as inserting before the head below has
    // to move the head.
    const NodePtr nine = list.AddAfter(list.tail(), 9);
    EXPECT_EQ(list.tail(), nine);
    const NodePtr one = list.AddBefore(list.head(), std::make_shared<IntList::Node>(1));
    EXPECT_EQ(list.head(), one);
    // The list is 1, 5, 9 here and five lies in the middle, so both of its neighbours have to be
    // relinked: 7 goes after it and 3 before it.
    list.AddAfter(five, std::make_shared<IntList::Node>(7));
    list.AddBefore(five, std::make_shared<IntList::Node>(3));
    ExpectList(list, {1, 3, 5, 7, 9});
}

TEST(DoublyLinkedListTest, RemovedNodesKeepTheirLinks) {
    IntList list;
    const NodePtr zero = list.PushBack(0);
    const NodePtr one = list.PushBack(1);
    const NodePtr two = list.PushBack(2);
    // Removes by value and returns the node. The neighbours are joined to each other while the
    // removed node keeps its own two links, which lets a walk standing on it carry on.
    EXPECT_EQ(list.Remove(1), one);
    EXPECT_EQ(zero->next(), two);
    EXPECT_EQ(two->previous(), zero);
    EXPECT_EQ(one->next(), two);
    EXPECT_EQ(one->previous(), zero);
    EXPECT_EQ(list.Remove(7), nullptr);
    ExpectList(list, {0, 2});

    // A removed node may go back in; its stale links are replaced.
    list.AddBefore(zero, one);
    ExpectList(list, {1, 0, 2});
    // This link still pointed to zero after the removal. As one is now the head, it has to be
    // cleared, or the backward walk would run in a circle.
    EXPECT_EQ(one->previous(), nullptr);

    // Null is simply ignored here, whereas AddBefore and AddAfter throw when the position or the
    // node is null.
    list.RemoveNode(nullptr);
    ExpectList(list, {1, 0, 2});
    list.RemoveNode(zero);
    ExpectList(list, {1, 2});
}

TEST(DoublyLinkedListTest, PopsAtBothEnds) {
    IntList list;
    EXPECT_EQ(list.PopFront(), nullptr);
    EXPECT_EQ(list.PopBack(), nullptr);
    EXPECT_EQ(list.length(), 0);
    const NodePtr only = list.PushBack(4);
    // Popping the only node has to reset the head and the tail together; ExpectList checks that
    // both are null.
    EXPECT_EQ(list.PopBack(), only);
    ExpectList(list, {});
    list.PushBack(4);
    EXPECT_EQ(list.PopFront()->value, 4);
    ExpectList(list, {});

    for (int v : {1, 2, 3}) list.PushBack(v);
    EXPECT_EQ(list.PopFront()->value, 1);
    EXPECT_EQ(list.PopBack()->value, 3);
    ExpectList(list, {2});
}

// Caller-held nodes that are not where the operation needs them are refused
// and the list stays as it was.
TEST(DoublyLinkedListTest, RefusesForeignAndRemovedNodes) {
    // Each misuse runs on fresh lists, {1, 2, 3} and {8, 9}, with member being the node that holds
    // 2. The flag selects the expected exception: ArgumentNullException for a null argument,
    // InvalidOperationException for a node in the wrong place.
    struct Case {
        const char* name;
        std::function<void(IntList& list, IntList& other, const NodePtr& member)> misuse;
        bool nullArgument;
    };
    const Case cases[] = {
        {"insert before a node of another list",
         [](IntList& l, IntList& o, auto&) { l.AddBefore(o.head(), std::make_shared<IntList::Node>(0)); }, false},
        {"insert a value after a node of another list", [](IntList& l, IntList& o, auto&) { l.AddAfter(o.head(), 0); }, false},
        {"insert after a removed node",
         [](IntList& l, IntList&, auto&) { l.AddAfter(l.PopFront(), std::make_shared<IntList::Node>(0)); }, false},
        {"insert a node already in this list", [](IntList& l, IntList&, auto& m) { l.AddAfter(l.tail(), m); }, false},
        {"insert a node of another list", [](IntList& l, IntList& o, auto&) { l.AddBefore(l.head(), o.tail()); }, false},
        {"remove a node of another list", [](IntList& l, IntList& o, auto&) { l.RemoveNode(o.head()); }, false},
        {"remove a node twice",
         [](IntList& l, IntList&, auto& m) {
             // This first removal is legitimate; the second one, below, has to throw.
             l.RemoveNode(m);
             l.PushBack(2);  // keep the expected contents
             l.RemoveNode(m);
         },
         false},
        {"remove a node after the list was cleared",
         [](IntList& l, IntList&, auto& m) {
             l.Clear();
             // The new nodes hold the same values as before, yet m is not one of them. Membership
             // goes by node, not by value.
             for (int v : {1, 2, 3}) l.PushBack(v);
             l.RemoveNode(m);
         },
         false},
        {"insert before no node", [](IntList& l, IntList&, auto&) { l.AddBefore(nullptr, std::make_shared<IntList::Node>(0)); }, true},
        {"insert no node", [](IntList& l, IntList&, auto&) { l.AddAfter(l.head(), NodePtr()); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IntList list;
        IntList other;
        list.PushBack(1);
        const NodePtr member = list.PushBack(2);
        list.PushBack(3);
        other.PushBack(8);
        other.PushBack(9);
        if (c.nullArgument) {
            EXPECT_THROW(c.misuse(list, other, member), ArgumentNullException);
        } else {
            EXPECT_THROW(c.misuse(list, other, member), InvalidOperationException);
        }
        // A case may change the list before it throws, for instance PopFront leaves {2, 3}, so the
        // expected values are read from the list itself. ExpectList then holds the backward walk,
        // the ends and the length against them.
        const std::vector<int> values = Forward(list);
        // Whatever the case did legitimately before failing, both lists are whole.
        ExpectList(list, values);
        ExpectList(other, {8, 9});
    }
}

TEST(DoublyLinkedListTest, NodesOfAClearedOrDestroyedListMayJoinAnother) {
    IntList target;
    target.PushBack(0);
    NodePtr fromCleared;
    {
        IntList source;
        fromCleared = source.PushBack(1);
        source.Clear();
        EXPECT_EQ(source.length(), 0);
        // The node is still alive through the local pointer, but Clear ended its membership, so
        // its former list refuses it too.
        EXPECT_THROW(source.RemoveNode(fromCleared), InvalidOperationException);
    }
    NodePtr fromDestroyed;
    {
        IntList source;
        fromDestroyed = source.PushBack(2);
    }
    // Both former lists are gone by now. Their nodes must no longer count as taken, or these
    // insertions would be refused like that of any node in another list.
    target.AddAfter(target.tail(), fromCleared);
    target.AddAfter(target.tail(), fromDestroyed);
    ExpectList(target, {0, 1, 2});
}

TEST(DoublyLinkedListTest, WalksSurviveChangesAtTheCurrentNode) {
    IntList list;
    for (int v : {1, 2, 3, 4}) list.PushBack(v);
    std::vector<int> seen;
    // Node 2 is removed while the walk stands on it, and the walk goes on through the link that
    // node kept. At 3 the new node 31 lands just ahead and is visited next. Node 4 is removed
    // last, which leaves 1, 3, 31.
    list.Foreach([&](int, const NodePtr& node) {
        seen.push_back(node->value);
        if (node->value % 2 == 0) list.RemoveNode(node);
        if (node->value == 3) list.AddAfter(node, 31);
        return true;
    });
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 31, 4}));
    ExpectList(list, {1, 3, 31});

    seen.clear();
    // The same in the other direction: each node is removed during its own visit, and its kept
    // backward link leads to the one before.
    list.ForeachBack([&](int, const NodePtr& node) {
        seen.push_back(node->value);
        list.RemoveNode(node);
        return true;
    });
    EXPECT_EQ(seen, (std::vector<int>{31, 3, 1}));
    ExpectList(list, {});

    // The list may even be cleared under a walk: the walk follows the links.
    for (int v : {1, 2}) list.PushBack(v);
    seen.clear();
    // Clear at node 1 leaves that node's link to node 2 in place, so 2 is still visited. The
    // second Clear then meets an empty list.
    list.Foreach([&](int, const NodePtr& node) {
        seen.push_back(node->value);
        list.Clear();
        return true;
    });
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
}

TEST(DoublyLinkedListTest, NodesKeptAfterTheListDiesLeakNothing) {
    // Weak pointers watch the nodes without keeping them alive, so expired() tells when a node was
    // really freed.
    std::vector<std::weak_ptr<IntList::Node>> watched;
    NodePtr kept;
    {
        IntList list;
        for (int v = 0; v < 5; ++v) watched.push_back(list.PushBack(v));
        kept = watched[2].lock();
    }
    // The kept node holds the nodes after it; those before it are gone.
    EXPECT_TRUE(watched[0].expired());
    EXPECT_TRUE(watched[1].expired());
    // The backward link does not own its node. With node 1 freed it reads as null instead of
    // dangling.
    EXPECT_EQ(kept->previous(), nullptr);
    ASSERT_NE(kept->next(), nullptr);
    EXPECT_EQ(kept->next()->value, 3);
    // Nodes 3 and 4 were held only through the chain that starts at kept, so dropping it frees
    // them as well.
    kept.reset();
    for (const auto& node : watched) EXPECT_TRUE(node.expired());

    // A list that outlives a removed node does not keep it.
    IntList list;
    std::weak_ptr<IntList::Node> removed = list.PushBack(1);
    list.PushBack(2);
    // The pointer from lock() lives only until the end of this statement. If the node is expired
    // afterwards, the list has dropped its own reference.
    list.RemoveNode(removed.lock());
    EXPECT_TRUE(removed.expired());
}

TEST(DoublyLinkedListTest, LongListsAreFreedWithoutDeepRecursion) {
    // If each node freed the next one from its own destructor, the calls would nest 300000 deep
    // and could exhaust the stack.
    constexpr int kLength = 300000;
    NodePtr head;
    {
        IntList list;
        for (int i = 0; i < kLength; ++i) list.PushBack(i);
        head = list.head();
        IntList other;
        for (int i = 0; i < kLength; ++i) other.PushBack(i);
        // Long chains are freed in three ways here: by Clear, by the destructor of other at the
        // closing brace, and through head once its list is gone.
        other.Clear();
        for (int i = 0; i < kLength; ++i) other.PushBack(i);
    }
    EXPECT_EQ(head->next()->value, 1);
    head.reset();  // frees the whole chain it held
}

TEST(DoublyLinkedListTest, MovesCarryTheNodes) {
    IntList source;
    const NodePtr one = source.PushBack(1);
    IntList moved(std::move(source));
    EXPECT_EQ(source.length(), 0);  // a moved-from list is empty and usable
    source.PushBack(5);
    // Membership travels with the nodes: one now belongs to moved, so source refuses it although
    // source is in use again.
    EXPECT_THROW(source.RemoveNode(one), InvalidOperationException);
    // The new owner accepts the node as a position, although the caller got it from source.
    moved.AddAfter(one, 2);
    ExpectList(moved, {1, 2});

    IntList target;
    const NodePtr old = target.PushBack(9);
    // Move assignment drops the nodes target had before. The one in old stays alive through its
    // handle, but target refuses it from now on.
    target = std::move(moved);
    ExpectList(target, {1, 2});
    target.RemoveNode(one);
    EXPECT_THROW(target.RemoveNode(old), InvalidOperationException);
    ExpectList(target, {2});
}

// Random operations on caller-held nodes against a std::vector of ids.
TEST(DoublyLinkedListTest, MatchesAModel) {
    for (const unsigned seed : {61u, 62u, 63u}) {
        // Names the seed in a failure message, so a failing sequence can be run again.
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        IntList list;
        std::vector<int> model;         // values in list order; values are unique ids
        std::vector<NodePtr> inList;    // handles of the nodes in the list
        std::vector<NodePtr> outside;   // handles of removed nodes
        // Goes up with every use, so an id occurs at most once in the model and a search by value
        // finds the one right position.
        int nextId = 0;
        // The vector must not be empty, as the modulus would be zero; the cases below check that
        // first. The handle is returned as a copy.
        const auto pick = [&](std::vector<NodePtr>& nodes) { return nodes[rng() % nodes.size()]; };
        // Gives model.size() for a value that is not there, which case 6 uses to tell a hit from a
        // miss.
        const auto positionOf = [&](int value) {
            return static_cast<std::size_t>(std::find(model.begin(), model.end(), value) - model.begin());
        };
        // Moves a node from the list side to the outside side after a removal. The argument must
        // be the caller's own handle: a reference into inList would no longer mean the same node
        // after the erase.
        const auto forget = [&](const NodePtr& node) {
            inList.erase(std::find(inList.begin(), inList.end(), node));
            model.erase(model.begin() + static_cast<std::ptrdiff_t>(positionOf(node->value)));
            outside.push_back(node);
        };
        for (int step = 0; step < 3000; ++step) {
            switch (rng() % 9) {
            case 0:
                inList.push_back(list.PushBack(nextId));
                model.push_back(nextId++);
                break;
            case 1:
                inList.push_back(list.PushFront(nextId));
                model.insert(model.begin(), nextId++);
                break;
            case 2:
            case 3: {
                if (inList.empty()) break;
                const NodePtr pos = pick(inList);
                // Taken before the insertion, so it is the index of pos. A node put before pos
                // then belongs at this index, and one put after it at the index plus one.
                const std::size_t at = positionOf(pos->value);
                NodePtr node;
                // Reuse a removed node now and then.
                if (!outside.empty() && rng() % 2 == 0) {
                    node = outside.back();
                    // Has to leave outside when it goes back into the list, because case 7 expects
                    // the nodes in there to be refused.
                    outside.pop_back();
                    node->value = nextId++;
                } else {
                    node = std::make_shared<IntList::Node>(nextId++);
                }
                if (rng() % 2 == 0) {
                    list.AddBefore(pos, node);
                    model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), node->value);
                } else {
                    list.AddAfter(pos, node);
                    model.insert(model.begin() + static_cast<std::ptrdiff_t>(at) + 1, node->value);
                }
                inList.push_back(node);
                break;
            }
            case 4:
                if (inList.empty()) break;
                {
                    const NodePtr node = pick(inList);
                    list.RemoveNode(node);
                    forget(node);
                }
                break;
            case 5: {
                const NodePtr node = rng() % 2 ? list.PopFront() : list.PopBack();
                // Null must come back exactly when the list was empty, and the model still shows
                // the state before the pop.
                ASSERT_EQ(node == nullptr, model.empty());
                if (node) {
                    ASSERT_TRUE(node->value == model.front() || node->value == model.back());
                    forget(node);
                }
                break;
            }
            case 6: {
                // Draws from 0 to nextId inclusive, so ids removed earlier and one not yet given
                // out are tried too and must return null. Adding one also keeps the modulus above
                // zero before the first id is used.
                const int value = static_cast<int>(rng() % static_cast<unsigned>(nextId + 1));
                const NodePtr node = list.Remove(value);
                ASSERT_EQ(node != nullptr, positionOf(value) < model.size());
                if (node) forget(node);
                break;
            }
            case 7:
                if (outside.empty() || inList.empty()) break;
                // Neither call may change anything. The model is left alone, so the comparisons
                // after the switch would show a change.
                ASSERT_THROW(list.RemoveNode(pick(outside)), InvalidOperationException);
                ASSERT_THROW(list.AddAfter(pick(outside), pick(inList)), InvalidOperationException);
                break;
            default:
                // Reached in about one step of 900, so the list has time to grow between clears.
                if (rng() % 100 == 0) {
                    list.Clear();
                    // Cleared nodes may be inserted again, just like nodes removed one by one.
                    outside.insert(outside.end(), inList.begin(), inList.end());
                    inList.clear();
                    model.clear();
                }
            }
            ASSERT_EQ(list.length(), static_cast<int>(model.size()));
            // The length is compared after every step, but the full walks visit every node and so
            // run only on every 50th.
            if (step % 50 == 0) {
                ASSERT_EQ(Forward(list), model);
                ASSERT_EQ(Backward(list), std::vector<int>(model.rbegin(), model.rend()));
            }
        }
        ExpectList(list, model);
    }
}

}  // namespace
}  // namespace Framework::DataStruct
