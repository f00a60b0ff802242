/*
 * Tests the static reference pool, which makes records, hands them out and takes them back for
 * reuse, with one collection of free records and counters per type. The record types at the top
 * each provoke one behaviour, such as a Clear that throws or one that releases further records.
 * The first tests cover single-threaded rules: oldest record first, strict mode, handles, and
 * refusal of records made elsewhere. Later ones cover the free records each thread caches, and
 * races between acquiring, releasing and removing. State is shared by the whole process, so the
 * tests empty the pool around themselves.
 */
#include "framework/reference/ReferencePool.h"
#include "framework/base/Exceptions.h"
#include "support/Throws.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

using Framework::Testing::MessageOf;

namespace Framework::KernelTest {

// Clear empties the text but only raises the counter, so clears tells how often a record was taken
// back during its whole life.
class Note : public IReference {
public:
    void Clear() override {
        text.clear();
        ++clears;
    }
    std::string text;
    int clears = 0;
};

// Its release fails in the middle, after the pool has begun to take the record back.
class Fragile : public IReference {
public:
    void Clear() override { throw std::runtime_error("clear failed"); }
};

// A tree node whose Clear gives its children back to the same pool.
class Node : public IReference {
public:
    void Clear() override {
        // Calls back into the pool while the pool is still releasing this node, so Clear must not
        // run under a lock that the nested release needs as well.
        for (Node* child : children) ReferencePool::Release(child);
        children.clear();
    }
    std::vector<Node*> children;
};

// Does not implement Clear and so stays abstract: its type can be registered and named, but no
// record can be made from it.
class AbstractRecord : public IReference {};

// Counts its live instances, so a test sees which free records the pool
// destroyed; `tag` says who holds it (0 while free).
class Counted : public IReference {
public:
    Counted() { live.fetch_add(1); }
    ~Counted() override { live.fetch_sub(1); }
    void Clear() override { tag.store(0); }
    std::atomic<int> tag{0};
    // Atomic because records are made and destroyed on several threads. It covers the whole
    // process, so tests compare it with a value read beforehand or empty the pool first.
    static inline std::atomic<int> live{0};
};

// A type the pool never made a record of.
class Loose : public IReference {
public:
    void Clear() override { ++clears; }
    int clears = 0;
};

// Every counter of a collection at once.
struct Counts {
    int unused, using_, acquire, release, add, remove;
    bool operator==(const Counts&) const = default;
};
// Reads the counters one after another, so the values belong to the same moment only while no
// other thread is using the collection. The order must match the fields of Counts, which are all
// int and would be swapped without a compile error.
Counts CountsOf(const ReferenceCollection& c) {
    return {c.UnusedReferenceCount(), c.UsingReferenceCount(),   c.AcquireReferenceCount(),
            c.ReleaseReferenceCount(), c.AddReferenceCount(), c.RemoveReferenceCount()};
}
// Lets GoogleTest print the counters by name when a comparison of two Counts fails.
std::ostream& operator<<(std::ostream& out, const Counts& c) {
    return out << "{unused " << c.unused << ", using " << c.using_ << ", acquire " << c.acquire << ", release "
               << c.release << ", add " << c.add << ", remove " << c.remove << "}";
}

// Can be registered as a type but is no IReference, so strict mode has something to refuse.
class NotARecord : public Object {};

class ReferencePoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterType<Note, IReference>("Framework.KernelTest.Note");
        RegisterType<AbstractRecord, IReference>("Framework.KernelTest.AbstractRecord");
        // Registered without IReference as its base. The name given here is the one the strict
        // mode error message quotes.
        RegisterType<NotARecord>("Framework.KernelTest.NotARecord");
        ReferencePool::ClearAll();
    }
    void TearDown() override {
        // The strict setting is static and would otherwise carry over into the next test.
        ReferencePool::SetEnableStrictCheck(false);
        ReferencePool::ClearAll();
    }

    // Matches by the identity of the type object. ClearAll drops the collections, so the result
    // has to be looked up again after it.
    static const ReferenceCollection& CollectionOf(const Type& type) {
        for (const ReferenceCollection* c : ReferencePool::Pools()) {
            if (&c->ReferenceType() == &type) return *c;
        }
        throw std::logic_error("no collection");
    }

};

TEST_F(ReferencePoolTest, ReusesOldestReleasedRecordClearedAndCounts) {
    Note* a = ReferencePool::Acquire<Note>();
    const auto& notes = CollectionOf(TypeOf<Note>());
    EXPECT_EQ(notes.AddReferenceCount(), 1);
    EXPECT_EQ(notes.AcquireReferenceCount(), 1);
    EXPECT_EQ(notes.UsingReferenceCount(), 1);

    Note* b = ReferencePool::Acquire<Note>();
    a->text = "first";
    ReferencePool::Release(a);
    ReferencePool::Release(b);
    EXPECT_EQ(notes.UnusedReferenceCount(), 2);
    EXPECT_EQ(notes.ReleaseReferenceCount(), 2);
    EXPECT_EQ(notes.UsingReferenceCount(), 0);

    Note* again = ReferencePool::Acquire<Note>();
    // Both records are free and a was released first, so a comes back first.
    EXPECT_EQ(again, a);
    EXPECT_TRUE(again->text.empty());
    // Clear ran once, at the release; handing the record out again does not repeat it.
    EXPECT_EQ(again->clears, 1);
    // Two records served three acquisitions, so the add count stays at 2.
    EXPECT_EQ(notes.AddReferenceCount(), 2);
    EXPECT_EQ(notes.AcquireReferenceCount(), 3);
    ReferencePool::Release(again);
}

TEST_F(ReferencePoolTest, SecondReleaseIsIgnoredOrRaisedInStrictMode) {
    Note* note = ReferencePool::Acquire<Note>();
    ReferencePool::Release(note);
    // Outside strict mode a repeated release is dropped whole: no counter moves and Clear does not
    // run a second time.
    ReferencePool::Release(note);
    const auto& notes = CollectionOf(TypeOf<Note>());
    EXPECT_EQ(notes.UnusedReferenceCount(), 1);
    EXPECT_EQ(notes.ReleaseReferenceCount(), 1);
    EXPECT_EQ(notes.UsingReferenceCount(), 0);
    EXPECT_EQ(note->clears, 1);

    ReferencePool::SetEnableStrictCheck(true);
    EXPECT_EQ(MessageOf([&] { ReferencePool::Release(note); }), "The reference has been released.");
    EXPECT_EQ(notes.UnusedReferenceCount(), 1);
    // Handed out once only.
    Note* x = ReferencePool::Acquire<Note>();
    Note* y = ReferencePool::Acquire<Note>();
    // Had the record been queued twice, both acquisitions would have returned the same pointer.
    EXPECT_NE(x, y);
    ReferencePool::Release(x);
    ReferencePool::Release(y);
}

TEST_F(ReferencePoolTest, HandlesGoStaleOnRelease) {
    Note* note = ReferencePool::Acquire<Note>();
    RecordHandle<Note> handle(note);
    EXPECT_TRUE(handle.IsValid());
    ReferencePool::Release(note);
    // The record still exists in the pool, so a plain pointer could not tell; the handle knows
    // that this use of it has ended.
    EXPECT_FALSE(handle.IsValid());
    EXPECT_THROW(handle.Get(), InvalidOperationException);
}

TEST_F(ReferencePoolTest, ArgumentAndTypeChecks) {
    // A null record raises even with strict mode off.
    EXPECT_EQ(MessageOf([] { ReferencePool::Release(nullptr); }), "Reference is invalid.");
    EXPECT_EQ(MessageOf([] { ReferencePool::Acquire(nullptr); }), "ReferenceType is invalid.");

    ReferencePool::SetEnableStrictCheck(true);
    // Strict mode examines the type before anything else, so the same null argument gives a
    // different message than above.
    EXPECT_EQ(MessageOf([] { ReferencePool::Acquire(nullptr); }), "Reference type is invalid.");
    EXPECT_EQ(MessageOf([] { ReferencePool::Acquire(&TypeOf<AbstractRecord>()); }),
              "Reference type is not a non-abstract class type.");
    EXPECT_EQ(MessageOf([] { ReferencePool::Acquire(&TypeOf<NotARecord>()); }),
              "Reference type 'Framework.KernelTest.NotARecord' is invalid.");

    IReference* record = ReferencePool::Acquire(&TypeOf<Note>());
    ASSERT_NE(dynamic_cast<Note*>(record), nullptr);
    ReferencePool::Release(record);
    // Acquiring by type object and by template argument draws on the same collection, so the
    // record released just before comes back.
    EXPECT_EQ(ReferencePool::Acquire<Note>(), record);
    ReferencePool::Release(record);
}

TEST_F(ReferencePoolTest, AddRemoveAndRemoveAll) {
    ReferencePool::Add<Note>(3);
    ReferencePool::Add<Note>(0);
    const auto& notes = CollectionOf(TypeOf<Note>());
    EXPECT_EQ(notes.UnusedReferenceCount(), 3);
    EXPECT_EQ(notes.AddReferenceCount(), 3);

    // Asking for more than there are removes what is there: three of the five requested, and the
    // counter records three.
    ReferencePool::Remove<Note>(5);
    EXPECT_EQ(notes.UnusedReferenceCount(), 0);
    EXPECT_EQ(notes.RemoveReferenceCount(), 3);

    ReferencePool::Add(&TypeOf<Note>(), 2);
    // A negative count removes nothing.
    ReferencePool::Remove(&TypeOf<Note>(), -1);
    EXPECT_EQ(notes.UnusedReferenceCount(), 2);
    ReferencePool::RemoveAll(&TypeOf<Note>());
    // The counter runs on across calls: three removed earlier plus these two make five, and the
    // sweep below brings it to six.
    EXPECT_EQ(notes.RemoveReferenceCount(), 5);

    ReferencePool::Add<Note>(1);
    ReferencePool::ReleaseUnused();
    EXPECT_EQ(notes.UnusedReferenceCount(), 0);
    EXPECT_EQ(notes.RemoveReferenceCount(), 6);
    // Counts collections, not records. The one for Note survives although it holds nothing any
    // more.
    EXPECT_EQ(ReferencePool::Count(), 1);
}

TEST_F(ReferencePoolTest, RecordInUseAcrossClearAllJoinsAFreshCollection) {
    Note* held = ReferencePool::Acquire<Note>();
    ReferencePool::Add<Note>(2);
    // Destroys the two free records and forgets the collection, but leaves the record in use with
    // its holder.
    ReferencePool::ClearAll();
    EXPECT_EQ(ReferencePool::Count(), 0);

    ReferencePool::Release(held);
    EXPECT_EQ(ReferencePool::Count(), 1);
    const auto& notes = CollectionOf(TypeOf<Note>());
    EXPECT_EQ(notes.UnusedReferenceCount(), 1);
    // The fresh collection did not make this record, so it shows a release without an addition.
    EXPECT_EQ(notes.AddReferenceCount(), 0);
    EXPECT_EQ(notes.ReleaseReferenceCount(), 1);
    EXPECT_EQ(ReferencePool::Acquire<Note>(), held);
    ReferencePool::Release(held);
}

TEST_F(ReferencePoolTest, FailingClearDropsTheRecord) {
    Fragile* fragile = ReferencePool::Acquire<Fragile>();
    // The exception reaches the caller. The record neither becomes free nor counts as released,
    // because handing out a half-cleared record would be worse than losing it.
    EXPECT_THROW(ReferencePool::Release(fragile), std::runtime_error);
    const auto& fragiles = CollectionOf(TypeOf<Fragile>());
    EXPECT_EQ(fragiles.UnusedReferenceCount(), 0);
    EXPECT_EQ(fragiles.ReleaseReferenceCount(), 0);
}

TEST_F(ReferencePoolTest, ClearMayReleaseRecordsOfItsOwnType) {
    Node* root = ReferencePool::Acquire<Node>();
    root->children = {ReferencePool::Acquire<Node>(), ReferencePool::Acquire<Node>()};
    ReferencePool::Release(root);
    // The root and its two children, all returned by a single call from outside.
    EXPECT_EQ(CollectionOf(TypeOf<Node>()).UnusedReferenceCount(), 3);
    EXPECT_EQ(CollectionOf(TypeOf<Node>()).UsingReferenceCount(), 0);
}

TEST_F(ReferencePoolTest, RecordsThePoolDidNotMakeAreRefusedInBothModes) {
    Note* pooled = ReferencePool::Acquire<Note>();
    ReferencePool::Release(pooled);
    const auto& notes = CollectionOf(TypeOf<Note>());
    // Taken after one ordinary acquire and release, so a collection exists whose counters a
    // refused release might disturb.
    const Counts before = CountsOf(notes);
    Note onStack;
    onStack.text = "mine";
    auto onHeap = std::make_unique<Note>();
    Loose loose;
    const std::string refused = "The reference is not from the pool.";
    // Strict mode decides only how a repeated release is treated. A record made elsewhere raises
    // in both modes, since queueing it would let the pool own memory it did not allocate.
    for (const bool strict : {false, true}) {
        ReferencePool::SetEnableStrictCheck(strict);
        EXPECT_EQ(MessageOf<InvalidOperationException>([&] { ReferencePool::Release(&onStack); }), refused);
        EXPECT_EQ(MessageOf<InvalidOperationException>([&] { ReferencePool::Release(onHeap.get()); }), refused);
        EXPECT_EQ(MessageOf<InvalidOperationException>([&] { ReferencePool::Release(&loose); }), refused);
    }
    EXPECT_EQ(CountsOf(notes), before);
    EXPECT_EQ(ReferencePool::Count(), 1) << "no collection made for a record nobody pooled";
    // Untouched: not cleared, not taken in.
    EXPECT_EQ(onStack.text, "mine");
    EXPECT_EQ(onStack.clears, 0);
    EXPECT_EQ(loose.clears, 0);
    EXPECT_FALSE(onStack.IsFromPool());
    EXPECT_EQ(onStack.PoolState(), ReferenceState::Detached);
    EXPECT_TRUE(pooled->IsFromPool());
    // The pool hands out its own records only.
    Note* first = ReferencePool::Acquire<Note>();
    Note* second = ReferencePool::Acquire<Note>();
    EXPECT_EQ(first, pooled);
    // Only one record was free, so the second had to be newly made; neither refused record may
    // turn up here.
    EXPECT_NE(second, &onStack);
    EXPECT_NE(second, onHeap.get());
    ReferencePool::Release(first);
    ReferencePool::Release(second);
}

TEST_F(ReferencePoolTest, ACollectionTakesBackOnlyWhatItMade) {
    // A collection outside the static pool for the same record type, so the two sources differ in
    // nothing but who made the record.
    ReferenceCollection own(TypeOf<Note>());
    Note* mine = own.Acquire<Note>();
    Note* pooled = ReferencePool::Acquire<Note>();
    Note onStack;
    for (const bool strict : {false, true}) {
        EXPECT_EQ(MessageOf<InvalidOperationException>([&] { own.Release(onStack, strict); }),
                  "The reference is not from the pool.");
        // The type fits and the record does come from a pool, but not from this collection, and
        // that is enough to refuse it.
        EXPECT_EQ(MessageOf<InvalidOperationException>([&] { own.Release(*pooled, strict); }),
                  "The reference is not from the pool.");
    }
    EXPECT_EQ(own.ReleaseReferenceCount(), 0);
    EXPECT_EQ(own.UsingReferenceCount(), 1);
    own.Release(*mine, true);
    EXPECT_EQ(own.UnusedReferenceCount(), 1);
    // Being refused left the record in use, so it can still be returned to where it belongs.
    EXPECT_EQ(pooled->PoolState(), ReferenceState::InUse);
    ReferencePool::Release(pooled);
    EXPECT_EQ(CollectionOf(TypeOf<Note>()).UnusedReferenceCount(), 1);
}

// More records than a thread keeps at hand, so some pass through the shared
// queue: still handed out oldest first.
TEST_F(ReferencePoolTest, OldestFirstThroughTheThreadsCacheAndTheSharedQueue) {
    constexpr int kRecords = 100;
    std::vector<Note*> records;
    for (int i = 0; i < kRecords; ++i) records.push_back(ReferencePool::Acquire<Note>());
    for (Note* note : records) ReferencePool::Release(note);
    const auto& notes = CollectionOf(TypeOf<Note>());
    // The fields are unused, using, acquire, release, add and remove: 100 records were each made,
    // acquired and released once, and all are free now.
    EXPECT_EQ(CountsOf(notes), (Counts{kRecords, 0, kRecords, kRecords, kRecords, 0}));
    for (int i = 0; i < kRecords; ++i) {
        ASSERT_EQ(ReferencePool::Acquire<Note>(), records[static_cast<std::size_t>(i)]) << i;
    }
    // The second round makes nothing new: acquisitions rise to 200 while additions stay at 100.
    EXPECT_EQ(CountsOf(notes), (Counts{0, kRecords, 2 * kRecords, kRecords, kRecords, 0}));
    for (Note* note : records) ReferencePool::Release(note);
}

TEST_F(ReferencePoolTest, AddedRecordsComeAfterThoseReleasedBefore) {
    Note* a = ReferencePool::Acquire<Note>();
    Note* b = ReferencePool::Acquire<Note>();
    ReferencePool::Release(a);
    // The new record joins the queue between the two releases, so the order becomes a, new, b.
    ReferencePool::Add<Note>(1);
    ReferencePool::Release(b);
    Note* first = ReferencePool::Acquire<Note>();
    Note* second = ReferencePool::Acquire<Note>();
    Note* third = ReferencePool::Acquire<Note>();
    EXPECT_EQ(first, a);
    EXPECT_NE(second, a);
    EXPECT_NE(second, b);
    EXPECT_EQ(third, b);
    // Two acquisitions at the start and three at the end make 5, with 2 releases so far. Two
    // records were made on demand and one by Add, and all 3 are in use.
    EXPECT_EQ(CountsOf(CollectionOf(TypeOf<Note>())), (Counts{0, 3, 5, 2, 3, 0}));
    for (Note* note : {first, second, third}) ReferencePool::Release(note);
}

TEST_F(ReferencePoolTest, RemoveDropsTheOldestFreeRecords) {
    std::vector<Counted*> records;
    for (int i = 0; i < 5; ++i) records.push_back(ReferencePool::Acquire<Counted>());
    for (Counted* record : records) ReferencePool::Release(record);
    // Read after the release, so it includes the five free records; removing two has to lower it
    // by exactly two.
    const int live = Counted::live.load();
    ReferencePool::Remove<Counted>(2);
    const auto& counted = CollectionOf(TypeOf<Counted>());
    EXPECT_EQ(counted.UnusedReferenceCount(), 3);
    EXPECT_EQ(counted.RemoveReferenceCount(), 2);
    EXPECT_EQ(Counted::live.load(), live - 2);
    Counted* next = ReferencePool::Acquire<Counted>();
    // The records at index 0 and 1 were the oldest and are gone, so index 2 is next.
    EXPECT_EQ(next, records[2]);
    ReferencePool::Release(next);
}

// A thread's cached records are free records of the collection like any
// other: counted as unused, reached by Remove and RemoveAll while the thread
// lives, and given back when it ends.
TEST_F(ReferencePoolTest, AnotherThreadsCachedRecordsAreCountedAndReached) {
    const int live = Counted::live.load();
    // The two latches take turns: released lets this thread look once the worker has cached its
    // records, and removed keeps the worker alive until the removals are done, so its cache is
    // reached while still in use.
    std::latch released(1);
    std::latch removed(1);
    std::thread worker([&] {
        std::vector<Counted*> held;
        for (int i = 0; i < 5; ++i) held.push_back(ReferencePool::Acquire<Counted>());
        for (Counted* record : held) ReferencePool::Release(record);
        released.count_down();
        removed.wait();
        ReferencePool::Release(ReferencePool::Acquire<Counted>());
    });
    released.wait();
    const auto& counted = CollectionOf(TypeOf<Counted>());
    // The five records lie in the other thread's cache, yet they count as unused in the
    // collection.
    EXPECT_EQ(CountsOf(counted), (Counts{5, 0, 5, 5, 5, 0}));
    ReferencePool::Remove<Counted>(2);
    EXPECT_EQ(CountsOf(counted), (Counts{3, 0, 5, 5, 5, 2}));
    // Five were made and two removed. Comparing live instances shows that the records were really
    // destroyed and not just taken off the count.
    EXPECT_EQ(Counted::live.load(), live + 3);
    ReferencePool::RemoveAll<Counted>();
    EXPECT_EQ(CountsOf(counted), (Counts{0, 0, 5, 5, 5, 5}));
    EXPECT_EQ(Counted::live.load(), live);
    removed.count_down();
    worker.join();
    // Its cache was empty, so it made a new record, and gave it back as it
    // ended.
    EXPECT_EQ(CountsOf(counted), (Counts{1, 0, 6, 6, 6, 5}));
    EXPECT_EQ(Counted::live.load(), live + 1);
    // The ended thread's record is available here: reusing it leaves the add count at 6.
    ReferencePool::Release(ReferencePool::Acquire<Counted>());
    EXPECT_EQ(counted.AddReferenceCount(), 6);
    ReferencePool::ReleaseUnused();
    EXPECT_EQ(Counted::live.load(), live);
}

TEST_F(ReferencePoolTest, ClearAllReachesAnotherThreadsCacheAndRestartsItsCounts) {
    const int live = Counted::live.load();
    std::latch ready(1);
    std::latch cleared(1);
    // Written by the worker before it counts ready down and read here only after join, so the
    // plain pointer needs no lock.
    Counted* held = nullptr;
    std::thread worker([&] {
        std::vector<Counted*> some;
        for (int i = 0; i < 3; ++i) some.push_back(ReferencePool::Acquire<Counted>());
        for (Counted* record : some) ReferencePool::Release(record);
        held = ReferencePool::Acquire<Counted>();  // the oldest of the three
        ready.count_down();
        cleared.wait();
        // The record's old collection has been cleared away by now, so this release starts a new
        // one in which the record was never added.
        ReferencePool::Release(held);
        ReferencePool::Release(ReferencePool::Acquire<Counted>());
    });
    ready.wait();
    // Three were released and one was taken out again, which leaves two free.
    EXPECT_EQ(CollectionOf(TypeOf<Counted>()).UnusedReferenceCount(), 2);
    ReferencePool::ClearAll();
    EXPECT_EQ(ReferencePool::Count(), 0);
    EXPECT_EQ(Counted::live.load(), live + 1) << "only the record in use is left";
    cleared.count_down();
    worker.join();
    const auto& counted = CollectionOf(TypeOf<Counted>());
    EXPECT_EQ(counted.UnusedReferenceCount(), 1);
    EXPECT_EQ(counted.AddReferenceCount(), 0);
    // The new collection saw one acquisition and two releases: the release of held, then the pair
    // that took it out and gave it back. What happened before ClearAll is not carried over.
    EXPECT_EQ(counted.AcquireReferenceCount(), 1);
    EXPECT_EQ(counted.ReleaseReferenceCount(), 2);
    EXPECT_EQ(ReferencePool::Acquire<Counted>(), held);
    ReferencePool::Release(held);
}

TEST(ReferencePoolThreads, ConcurrentAcquireAndReleaseKeepCountersExact) {
    // No fixture here, so the test empties the pool itself to make the counters start at zero.
    ReferencePool::ClearAll();
    constexpr int kThreads = 8;
    constexpr int kRounds = 2000;
    std::atomic<int> doubleHandOuts{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            std::vector<Note*> held;
            for (int i = 0; i < kRounds; ++i) {
                Note* note = ReferencePool::Acquire<Note>();
                // A free record has been cleared, so text left in it means that another thread is
                // holding it at the same time.
                if (!note->text.empty()) doubleHandOuts.fetch_add(1);
                note->text = std::to_string(t);
                held.push_back(note);
                // Holding four at once keeps records out long enough for a double hand-out to be
                // seen when the marks are compared.
                if (held.size() == 4) {
                    for (Note* n : held) {
                        if (n->text != std::to_string(t)) doubleHandOuts.fetch_add(1);
                        ReferencePool::Release(n);
                    }
                    held.clear();
                }
            }
            // 2000 rounds are a multiple of 4, so nothing is left over with these numbers; another
            // round count would leave records that must go back for the totals to match.
            for (Note* n : held) ReferencePool::Release(n);
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(doubleHandOuts.load(), 0);
    const ReferenceCollection* notes = nullptr;
    for (const ReferenceCollection* c : ReferencePool::Pools()) {
        if (&c->ReferenceType() == &TypeOf<Note>()) notes = c;
    }
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(notes->UsingReferenceCount(), 0);
    EXPECT_EQ(notes->AcquireReferenceCount(), kThreads * kRounds);
    EXPECT_EQ(notes->ReleaseReferenceCount(), kThreads * kRounds);
    // Nothing was removed and nothing is in use, so each record ever made must be free. How many
    // that is depends on how the threads overlapped.
    EXPECT_EQ(notes->UnusedReferenceCount(), notes->AddReferenceCount());
    ReferencePool::ClearAll();
}

TEST(ReferencePoolThreads, RacingReleasesOfOneRecordQueueItOnce) {
    ReferencePool::ClearAll();
    constexpr int kRecords = 500;
    std::vector<Note*> records;
    for (int i = 0; i < kRecords; ++i) records.push_back(ReferencePool::Acquire<Note>());
    std::thread first([&] { for (Note* n : records) ReferencePool::Release(n); });
    // Both threads release the same 500 records, so each record is offered twice. One release must
    // win and the other be ignored, which is the behaviour outside strict mode.
    std::thread second([&] { for (Note* n : records) ReferencePool::Release(n); });
    first.join();
    second.join();
    // The ClearAll at the start leaves Note as the only type in the pool, so the first collection
    // is the right one.
    const ReferenceCollection* notes = ReferencePool::Pools().front();
    EXPECT_EQ(notes->UnusedReferenceCount(), kRecords);
    // 1000 calls were made but only 500 may count.
    EXPECT_EQ(notes->ReleaseReferenceCount(), kRecords);
    EXPECT_EQ(notes->UsingReferenceCount(), 0);
    ReferencePool::ClearAll();
}

// Remove, RemoveAll, ReleaseUnused and ClearAll on one thread while others
// acquire and release: no record is handed out twice or lost, the counters
// add up once the others are done, and every free record is reached.
TEST(ReferencePoolThreads, RemovalRacesAcquireAndReleaseOnOtherThreads) {
    ReferencePool::ClearAll();
    constexpr int kThreads = 4;
    constexpr int kRounds = 3000;
    std::atomic<int> doubleHandOuts{0};
    const auto work = [&](int t) {
        std::vector<Counted*> held;
        for (int i = 0; i < kRounds; ++i) {
            Counted* record = ReferencePool::Acquire<Counted>();
            // A free record carries 0, so the holder writes t + 1 to keep thread 0
            // distinguishable. The exchange returns the earlier mark, and anything but 0 means the
            // record was still held elsewhere.
            if (record->tag.exchange(t + 1) != 0) doubleHandOuts.fetch_add(1);
            held.push_back(record);
            // The limit runs from 1 to 7 with i. Round 0 releases one record; rounds 1 to 6 never
            // reach their limit, and round 7, with limit 1, releases seven at once. The pattern
            // then repeats every seven rounds.
            if (held.size() < static_cast<std::size_t>(1 + i % 7)) continue;
            for (Counted* r : held) {
                if (r->tag.load() != t + 1) doubleHandOuts.fetch_add(1);
                ReferencePool::Release(r);
            }
            held.clear();
        }
        // With 3000 rounds the last full batch goes back at round 2996, so three records are still
        // held here.
        for (Counted* r : held) ReferencePool::Release(r);
    };
    // Runs the workers and, on the calling thread, repeats the given removal until each worker has
    // reported that it is done.
    const auto race = [&](auto&& remove) {
        std::atomic<int> running{kThreads};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                work(t);
                running.fetch_sub(1);
            });
        }
        for (int i = 0; running.load() > 0; ++i) remove(i);
        // A worker reports before its thread ends, and its cached records are given back as it
        // ends, so the counters are final only after the join.
        for (auto& thread : threads) thread.join();
    };

    race([](int i) {
        switch (i % 4) {
            case 0: ReferencePool::Remove<Counted>(3); break;
            case 1: ReferencePool::RemoveAll<Counted>(); break;
            case 2: ReferencePool::ReleaseUnused(); break;
            default:
                // Reads the counters while they are changing and discards the values; the point is
                // that reading may run alongside the other work.
                for (const ReferenceCollection* c : ReferencePool::Pools()) (void)CountsOf(*c);
                break;
        }
        std::this_thread::yield();
    });
    EXPECT_EQ(doubleHandOuts.load(), 0);
    // Counted is the only type used since the ClearAll above, and the next line confirms it.
    const ReferenceCollection* counted = ReferencePool::Pools().front();
    ASSERT_EQ(&counted->ReferenceType(), &TypeOf<Counted>());
    EXPECT_EQ(counted->UsingReferenceCount(), 0);
    // 4 threads times 3000 rounds make 12,000. Removing free records must not disturb the acquire
    // and release totals.
    EXPECT_EQ(counted->AcquireReferenceCount(), kThreads * kRounds);
    EXPECT_EQ(counted->ReleaseReferenceCount(), kThreads * kRounds);
    // With nothing in use, a record that was made has either been removed or is still free.
    EXPECT_EQ(counted->UnusedReferenceCount(), counted->AddReferenceCount() - counted->RemoveReferenceCount());
    // The live instances confirm this independently of the pool's own counters: a lost record
    // would make this number larger.
    EXPECT_EQ(Counted::live.load(), counted->UnusedReferenceCount());

    // ClearAll restarts the counters each time it runs, so no totals can be compared after this
    // race. The marks on the records and the number of live instances are what remains to judge it
    // by.
    race([](int) {
        ReferencePool::ClearAll();
        std::this_thread::yield();
    });
    EXPECT_EQ(doubleHandOuts.load(), 0);
    ReferencePool::ClearAll();
    EXPECT_EQ(Counted::live.load(), 0) << "a free record escaped ClearAll";
}

}  // namespace Framework::KernelTest
