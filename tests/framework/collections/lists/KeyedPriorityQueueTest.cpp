/*
 * Runs a binary-heap queue, whose entries carry a key, a shared pointer and an int priority,
 * through its public calls. Tests fill a queue with Put, act on it, and read the result back as
 * slot order through Keys and Values or as the order in which Drain empties it. HeadRecorder
 * listens to the head-change event and turns each change into a short string that can be compared.
 * The last test mixes random operations and checks the heap rule after each step, then compares a
 * full drain with std::priority_queue.
 */
#include "framework/collections/lists/KeyedPriorityQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <queue>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace Framework {
namespace {

// The job repeats the priority it is queued under, so a test can judge the order from the values
// that come out; the queue itself gets the priority as a separate argument.
struct Job {
    std::string name;
    int priority;
};
using JobPtr = std::shared_ptr<Job>;
using Queue = KeyedPriorityQueue<std::string, JobPtr, int>;

// The largest priority first.
class MaxQueue : public Queue {
protected:
    // Reverses the base order, which puts the smallest first: 5, 3, 8 drains as 3, 5, 8 from Queue
    // and as 8, 5, 3 from here. Using >= rather than > keeps equal priorities counting as higher,
    // as they do in the base.
    bool IsHigher(const int& p1, const int& p2) const override { return p1 >= p2; }
};

JobPtr MakeJob(std::string name, int priority) { return std::make_shared<Job>(Job{std::move(name), priority}); }

// Enqueues a job under its own name as key.
JobPtr Put(Queue& queue, const std::string& name, int priority) {
    auto job = MakeJob(name, priority);
    queue.Enqueue(name, job, priority);
    return job;
}

// Empties the queue. The loop ends on the null pointer that Dequeue returns once nothing is left,
// which cannot be mistaken for an entry because Enqueue refuses null values.
std::vector<int> Drain(Queue& queue) {
    std::vector<int> order;
    while (auto job = queue.Dequeue()) order.push_back(job->priority);
    return order;
}

// Records every head change as (old, new) names, "-" for none.
struct HeadRecorder {
    // The handler captures this, so a recorder must stay at its address while subscribed and must
    // not be copied or moved.
    explicit HeadRecorder(Queue& queue) {
        subscription = queue.FirstElementChanged.Subscribe([this, &queue](Queue* sender, const auto& args) {
            EXPECT_EQ(sender, &queue);
            changes.push_back(Name(args.OldFirstElement()) + ">" + Name(args.NewFirstElement()));
        });
    }
    // With "-" for null, "->b" reads as no old head and b as the new one, and "a>-" as a leaving
    // nothing behind.
    static std::string Name(const JobPtr& job) { return job ? job->name : "-"; }
    std::vector<std::string> changes;
    Subscription subscription;
};

TEST(KeyedPriorityQueueTest, IsHigherDecidesTheOrder) {
    Queue ascending;
    MaxQueue descending;
    for (int p : {5, 3, 8}) {
        Put(ascending, std::to_string(p), p);
        Put(descending, std::to_string(p), p);
    }
    EXPECT_EQ(ascending.Peek()->priority, 3);
    EXPECT_EQ(Drain(ascending), (std::vector<int>{3, 5, 8}));
    EXPECT_EQ(Drain(descending), (std::vector<int>{8, 5, 3}));
    // A drained queue answers with null and does not throw.
    EXPECT_EQ(ascending.Dequeue(), nullptr);
    EXPECT_EQ(ascending.Peek(), nullptr);
    EXPECT_EQ(ascending.Count(), 0);
}

TEST(KeyedPriorityQueueTest, RaisesHeadChangesAsTheHeadMoves) {
    struct Case {
        const char* name;
        std::function<void(Queue&)> setup;
        std::function<void(Queue&)> act;
        std::vector<std::string> changes;
    };
    // Dequeue and Remove differ on purpose here: Dequeue reports no old head and raises nothing
    // when it takes the last entry, while Remove names the old head and raises even then. Clear
    // raises nothing although the head is gone.
    const Case cases[] = {
        {"first entry of an empty queue", [](Queue&) {}, [](Queue& q) { Put(q, "a", 5); }, {"->a"}},
        {"an entry that stays behind the head", [](Queue& q) { Put(q, "a", 5); }, [](Queue& q) { Put(q, "b", 6); }, {}},
        {"an equal priority overtakes the head", [](Queue& q) { Put(q, "a", 5); }, [](Queue& q) { Put(q, "b", 5); },
         {"a>b"}},
        {"dequeue with entries left reports no old head", [](Queue& q) { Put(q, "a", 1);
             Put(q, "b", 2); },
         [](Queue& q) { q.Dequeue(); }, {"->b"}},
        {"dequeue of the last entry", [](Queue& q) { Put(q, "a", 1); }, [](Queue& q) { q.Dequeue(); }, {}},
        {"dequeue of an empty queue", [](Queue&) {}, [](Queue& q) { q.Dequeue(); }, {}},
        {"remove of an inner key", [](Queue& q) { Put(q, "a", 1);
             Put(q, "b", 2); }, [](Queue& q) { q.Remove("b"); },
         {}},
        {"remove of the head's key", [](Queue& q) { Put(q, "a", 1);
             Put(q, "b", 2); },
         [](Queue& q) { q.Remove("a"); }, {"a>b"}},
        {"remove of the only entry", [](Queue& q) { Put(q, "a", 1); }, [](Queue& q) { q.Remove("a"); }, {"a>-"}},
        {"remove of an absent key", [](Queue& q) { Put(q, "a", 1); }, [](Queue& q) { q.Remove("zz"); }, {}},
        {"clear", [](Queue& q) { Put(q, "a", 1); }, [](Queue& q) { q.Clear(); }, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Queue queue;
        c.setup(queue);
        // Subscribed after setup has run, so the list holds only the changes that act causes.
        HeadRecorder recorder(queue);
        c.act(queue);
        EXPECT_EQ(recorder.changes, c.changes);
    }
}

TEST(KeyedPriorityQueueTest, HandlersSeeTheNewStateAndTheirErrorsReachTheCaller) {
    Queue queue;
    // No count can be -1, so the value also shows whether the handler ran at all.
    int seenCount = -1;
    auto token = queue.FirstElementChanged.Add([&](Queue* q, const auto&) {
        seenCount = q->Count();
        throw std::runtime_error("handler failed");
    });
    EXPECT_THROW(Put(queue, "a", 1), std::runtime_error);
    EXPECT_EQ(seenCount, 1);
    EXPECT_EQ(queue.Count(), 1);  // the change was made before the event
    queue.FirstElementChanged.Remove(token);
    EXPECT_EQ(queue.Dequeue()->name, "a");
}

// Keys need not be unique: both jobs sit under "shared", and each Remove takes one of them. The
// job with priority 1 holds slot 1 and goes first; once no key matches, the result is null, as it
// is for an empty queue.
TEST(KeyedPriorityQueueTest, RemoveTakesTheFirstMatchInSlotOrder) {
    Queue queue;
    auto first = MakeJob("first", 1);
    auto second = MakeJob("second", 2);
    queue.Enqueue("shared", first, 1);
    queue.Enqueue("shared", second, 2);
    EXPECT_EQ(queue.Remove("shared"), first);
    EXPECT_EQ(queue.Remove("shared"), second);
    EXPECT_EQ(queue.Remove("shared"), nullptr);
    EXPECT_EQ(Queue().Remove("x"), nullptr);
}

TEST(KeyedPriorityQueueTest, KeysAndValuesListSlotOrder) {
    Queue queue;
    auto a = Put(queue, "a", 3);
    auto b = Put(queue, "b", 1);
    auto c = Put(queue, "c", 2);
    // Slot order is not sorted order. a (3) starts in slot 1, b (1) climbs over it and pushes it
    // to slot 2, and c (2) stays in slot 3 below b.
    EXPECT_EQ(queue.Keys().Items(), (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_EQ(queue.Values().Items(), (std::vector<JobPtr>{b, a, c}));
}

// Equal counts as higher: a new entry passes equal ancestors, a sinking
// node goes below an equal child, and of two equal children the right one
// moves up.
TEST(KeyedPriorityQueueTest, TiesFollowTheSlotRules) {
    Queue queue;
    for (auto [name, p] : std::vector<std::pair<std::string, int>>{{"a", 1}, {"b", 2}, {"c", 2}, {"d", 3}})
        Put(queue, name, p);
    // Nothing has moved yet: b and c are below a, and d (3) in slot 4 has b (2) as its parent.
    EXPECT_EQ(queue.Keys().Items(), (std::vector<std::string>{"a", "b", "c", "d"}));
    queue.Dequeue();  // d sinks from slot 1; c (right) wins over b
    EXPECT_EQ(queue.Keys().Items(), (std::vector<std::string>{"c", "b", "d"}));
    Put(queue, "e", 2);  // passes both of its equal ancestors
    // e enters at slot 4, pushing b from slot 2 to 4 and then c from slot 1 to 2; d in slot 3 is
    // not on that path.
    EXPECT_EQ(queue.Keys().Items(), (std::vector<std::string>{"e", "c", "d", "b"}));
    queue.Remove("e");  // b moves from slot 4 to 1 and sinks below the equal c
    EXPECT_EQ(queue.Keys().Items(), (std::vector<std::string>{"c", "b", "d"}));
}

TEST(KeyedPriorityQueueTest, FindByPriorityPrunesAbovePriority) {
    Queue queue;
    for (int p : {1, 4, 6}) Put(queue, std::to_string(p), p);
    auto any = [](const JobPtr&) { return true; };
    EXPECT_EQ(queue.FindByPriority(5, any)->priority, 1);
    // The head's priority 1 is already above the limit 0, and nothing below it can be smaller.
    EXPECT_EQ(queue.FindByPriority(0, any), nullptr);
    // Both 4 and 6 are within the limit and pass the predicate; 4 is met first.
    EXPECT_EQ(queue.FindByPriority(6, [](const JobPtr& j) { return j->priority > 1; })->priority, 4);
    // The only job the predicate accepts lies above the limit, so it is not found.
    EXPECT_EQ(queue.FindByPriority(5, [](const JobPtr& j) { return j->priority == 6; }), nullptr);
    EXPECT_EQ(Queue().FindByPriority(5, any), nullptr);
}

TEST(KeyedPriorityQueueTest, ClearThenEnqueueWorksAsNew) {
    Queue queue;
    for (int p : {4, 2, 9}) Put(queue, std::to_string(p), p);
    queue.Clear();
    EXPECT_EQ(queue.Count(), 0);
    EXPECT_EQ(queue.Peek(), nullptr);
    Put(queue, "x", 7);
    // 3 has to climb past 7, which relies on the slots starting afresh after Clear.
    Put(queue, "y", 3);
    EXPECT_EQ(Drain(queue), (std::vector<int>{3, 7}));
}

TEST(KeyedPriorityQueueTest, RefusesANullValue) {
    Queue queue;
    EXPECT_THROW(queue.Enqueue("a", nullptr, 1), ArgumentNullException);
    // The refusal comes before any entry is stored.
    EXPECT_EQ(queue.Count(), 0);
}

// Random enqueues, dequeues and removals by key: after each step the slots
// keep heap order, every remaining entry is findable at or below its
// priority, and distinct priorities come out as std::priority_queue gives.
TEST(KeyedPriorityQueueTest, KeepsHeapOrderUnderSeededOperations) {
    for (unsigned seed : {5u, 6u, 7u}) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        Queue queue;
        std::vector<std::string> live;
        for (int step = 0; step < 2000; ++step) {
            // Two values out of four enqueue, one dequeues and one removes by key. An empty live
            // list forces an enqueue, so the calls below can dereference their result.
            const unsigned op = rng() % 4;
            if (op <= 1 || live.empty()) {
                // The step number makes each key unique, so removing by name can hit just one
                // entry.
                const std::string name = "k" + std::to_string(step);
                // Only 20 different priorities, so ties are frequent. Which of several equal jobs
                // comes out is not predicted; its name is read from the dequeued job.
                Put(queue, name, static_cast<int>(rng() % 20));
                live.push_back(name);
            } else if (op == 2) {
                const std::string gone = queue.Dequeue()->name;
                std::erase(live, gone);
            } else {
                const std::size_t pick = rng() % live.size();
                ASSERT_EQ(queue.Remove(live[pick])->name, live[pick]);
                live.erase(live.begin() + static_cast<std::ptrdiff_t>(pick));
            }
            const std::vector<JobPtr> slots = queue.Values().Items();
            ASSERT_EQ(static_cast<int>(slots.size()), queue.Count());
            // Slots count from 1 and the parent of slot i is i / 2, while the vector counts from
            // 0. For i = 5 this compares slots[1] with slots[4].
            for (std::size_t i = 2; i <= slots.size(); ++i)
                ASSERT_LE(slots[i / 2 - 1]->priority, slots[i - 1]->priority) << "slot " << i;
        }
        for (const std::string& name : live) {
            // Priorities run from 0 to 19, so a limit of 20 prunes nothing.
            auto found = queue.FindByPriority(20, [&](const JobPtr& j) { return j->name == name; });
            ASSERT_TRUE(found) << name;
            // The job's own priority as limit must still reach it: the limit is inclusive, and in
            // heap order no ancestor lies above it.
            ASSERT_EQ(queue.FindByPriority(found->priority, [&](const JobPtr& j) { return j == found; }), found);
        }
    }

    std::mt19937 rng(8);
    std::vector<int> priorities(500);
    // Gives 500 distinct values from -700 to 797, so there is one correct order and ties cannot
    // make the two queues differ.
    for (int i = 0; i < 500; ++i) priorities[static_cast<std::size_t>(i)] = i * 3 - 700;
    std::shuffle(priorities.begin(), priorities.end(), rng);
    Queue queue;
    // std::greater puts the smallest on top, matching the default order of Queue.
    std::priority_queue<int, std::vector<int>, std::greater<int>> reference;
    for (int p : priorities) {
        Put(queue, std::to_string(p), p);
        reference.push(p);
    }
    while (!reference.empty()) {
        ASSERT_EQ(queue.Dequeue()->priority, reference.top());
        reference.pop();
    }
    EXPECT_EQ(queue.Count(), 0);
}

}  // namespace
}  // namespace Framework
