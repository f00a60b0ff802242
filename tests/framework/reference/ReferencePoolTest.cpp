#include "framework/reference/ReferencePool.h"
#include "framework/base/Exceptions.h"
#include "support/Throws.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using Framework::Testing::MessageOf;

namespace Framework::KernelTest {

class Note : public IReference {
public:
    void Clear() override {
        text.clear();
        ++clears;
    }
    std::string text;
    int clears = 0;
};

class Fragile : public IReference {
public:
    void Clear() override { throw std::runtime_error("clear failed"); }
};

// A tree node whose Clear gives its children back to the same pool.
class Node : public IReference {
public:
    void Clear() override {
        for (Node* child : children) ReferencePool::Release(child);
        children.clear();
    }
    std::vector<Node*> children;
};

class AbstractRecord : public IReference {};

class NotARecord : public Object {};

class ReferencePoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterType<Note, IReference>("Framework.KernelTest.Note");
        RegisterType<AbstractRecord, IReference>("Framework.KernelTest.AbstractRecord");
        RegisterType<NotARecord>("Framework.KernelTest.NotARecord");
        ReferencePool::ClearAll();
    }
    void TearDown() override {
        ReferencePool::SetEnableStrictCheck(false);
        ReferencePool::ClearAll();
    }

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
    EXPECT_EQ(again, a);
    EXPECT_TRUE(again->text.empty());
    EXPECT_EQ(again->clears, 1);
    EXPECT_EQ(notes.AddReferenceCount(), 2);
    EXPECT_EQ(notes.AcquireReferenceCount(), 3);
    ReferencePool::Release(again);
}

TEST_F(ReferencePoolTest, SecondReleaseIsIgnoredOrRaisedInStrictMode) {
    Note* note = ReferencePool::Acquire<Note>();
    ReferencePool::Release(note);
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
    EXPECT_NE(x, y);
    ReferencePool::Release(x);
    ReferencePool::Release(y);
}

TEST_F(ReferencePoolTest, HandlesGoStaleOnRelease) {
    Note* note = ReferencePool::Acquire<Note>();
    RecordHandle<Note> handle(note);
    EXPECT_TRUE(handle.IsValid());
    ReferencePool::Release(note);
    EXPECT_FALSE(handle.IsValid());
    EXPECT_THROW(handle.Get(), InvalidOperationException);
}

TEST_F(ReferencePoolTest, ArgumentAndTypeChecks) {
    EXPECT_EQ(MessageOf([] { ReferencePool::Release(nullptr); }), "Reference is invalid.");
    EXPECT_EQ(MessageOf([] { ReferencePool::Acquire(nullptr); }), "ReferenceType is invalid.");

    ReferencePool::SetEnableStrictCheck(true);
    EXPECT_EQ(MessageOf([] { ReferencePool::Acquire(nullptr); }), "Reference type is invalid.");
    EXPECT_EQ(MessageOf([] { ReferencePool::Acquire(&TypeOf<AbstractRecord>()); }),
              "Reference type is not a non-abstract class type.");
    EXPECT_EQ(MessageOf([] { ReferencePool::Acquire(&TypeOf<NotARecord>()); }),
              "Reference type 'Framework.KernelTest.NotARecord' is invalid.");

    IReference* record = ReferencePool::Acquire(&TypeOf<Note>());
    ASSERT_NE(dynamic_cast<Note*>(record), nullptr);
    ReferencePool::Release(record);
    EXPECT_EQ(ReferencePool::Acquire<Note>(), record);
    ReferencePool::Release(record);
}

TEST_F(ReferencePoolTest, AddRemoveAndRemoveAll) {
    ReferencePool::Add<Note>(3);
    ReferencePool::Add<Note>(0);
    const auto& notes = CollectionOf(TypeOf<Note>());
    EXPECT_EQ(notes.UnusedReferenceCount(), 3);
    EXPECT_EQ(notes.AddReferenceCount(), 3);

    ReferencePool::Remove<Note>(5);
    EXPECT_EQ(notes.UnusedReferenceCount(), 0);
    EXPECT_EQ(notes.RemoveReferenceCount(), 3);

    ReferencePool::Add(&TypeOf<Note>(), 2);
    ReferencePool::Remove(&TypeOf<Note>(), -1);
    EXPECT_EQ(notes.UnusedReferenceCount(), 2);
    ReferencePool::RemoveAll(&TypeOf<Note>());
    EXPECT_EQ(notes.RemoveReferenceCount(), 5);

    ReferencePool::Add<Note>(1);
    ReferencePool::ReleaseUnused();
    EXPECT_EQ(notes.UnusedReferenceCount(), 0);
    EXPECT_EQ(notes.RemoveReferenceCount(), 6);
    EXPECT_EQ(ReferencePool::Count(), 1);
}

TEST_F(ReferencePoolTest, RecordInUseAcrossClearAllJoinsAFreshCollection) {
    Note* held = ReferencePool::Acquire<Note>();
    ReferencePool::Add<Note>(2);
    ReferencePool::ClearAll();
    EXPECT_EQ(ReferencePool::Count(), 0);

    ReferencePool::Release(held);
    EXPECT_EQ(ReferencePool::Count(), 1);
    const auto& notes = CollectionOf(TypeOf<Note>());
    EXPECT_EQ(notes.UnusedReferenceCount(), 1);
    EXPECT_EQ(notes.AddReferenceCount(), 0);
    EXPECT_EQ(notes.ReleaseReferenceCount(), 1);
    EXPECT_EQ(ReferencePool::Acquire<Note>(), held);
    ReferencePool::Release(held);
}

TEST_F(ReferencePoolTest, FailingClearDropsTheRecord) {
    Fragile* fragile = ReferencePool::Acquire<Fragile>();
    EXPECT_THROW(ReferencePool::Release(fragile), std::runtime_error);
    const auto& fragiles = CollectionOf(TypeOf<Fragile>());
    EXPECT_EQ(fragiles.UnusedReferenceCount(), 0);
    EXPECT_EQ(fragiles.ReleaseReferenceCount(), 0);
}

TEST_F(ReferencePoolTest, ClearMayReleaseRecordsOfItsOwnType) {
    Node* root = ReferencePool::Acquire<Node>();
    root->children = {ReferencePool::Acquire<Node>(), ReferencePool::Acquire<Node>()};
    ReferencePool::Release(root);
    EXPECT_EQ(CollectionOf(TypeOf<Node>()).UnusedReferenceCount(), 3);
    EXPECT_EQ(CollectionOf(TypeOf<Node>()).UsingReferenceCount(), 0);
}

TEST(ReferencePoolThreads, ConcurrentAcquireAndReleaseKeepCountersExact) {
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
                if (!note->text.empty()) doubleHandOuts.fetch_add(1);
                note->text = std::to_string(t);
                held.push_back(note);
                if (held.size() == 4) {
                    for (Note* n : held) {
                        if (n->text != std::to_string(t)) doubleHandOuts.fetch_add(1);
                        ReferencePool::Release(n);
                    }
                    held.clear();
                }
            }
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
    EXPECT_EQ(notes->UnusedReferenceCount(), notes->AddReferenceCount());
    ReferencePool::ClearAll();
}

TEST(ReferencePoolThreads, RacingReleasesOfOneRecordQueueItOnce) {
    ReferencePool::ClearAll();
    constexpr int kRecords = 500;
    std::vector<Note*> records;
    for (int i = 0; i < kRecords; ++i) records.push_back(ReferencePool::Acquire<Note>());
    std::thread first([&] { for (Note* n : records) ReferencePool::Release(n); });
    std::thread second([&] { for (Note* n : records) ReferencePool::Release(n); });
    first.join();
    second.join();
    const ReferenceCollection* notes = ReferencePool::Pools().front();
    EXPECT_EQ(notes->UnusedReferenceCount(), kRecords);
    EXPECT_EQ(notes->ReleaseReferenceCount(), kRecords);
    EXPECT_EQ(notes->UsingReferenceCount(), 0);
    ReferencePool::ClearAll();
}

}  // namespace Framework::KernelTest
