/*
 * Tests a single object pool: registering, spawning, unspawning, locking, collecting and
 * destroying. Most tests build the pool with MakePool, whose hooks write one line per call to a
 * shared journal, and then compare the journal with the expected order of events. The pool keeps a
 * record from the static ReferencePool for an object it files, so RecordsInUse reveals records
 * that were leaked or returned too early. Collection down to capacity follows a successful
 * unspawn; registering objects or changing the capacity does not start it.
 */
#include "framework/objectpool/ObjectPool.h"

#include "framework/reference/ReferencePool.h"
#include "framework/base/Clock.h"
#include "framework/base/Exceptions.h"
#include "support/Throws.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace Framework::ObjectPool::PoolTest {

using ::testing::ElementsAre;
using Framework::Testing::MessageOf;
using ::testing::IsEmpty;

struct Thing {
    std::string label;
};

using Pool = ObjectPool<Thing*>;

// Owns the things a pool files, and records every hook call.
class ObjectPoolTest : public ::testing::Test {
protected:
    // The pools are locals of the test bodies and are gone by now. Emptying the static reference
    // pool keeps one test's records out of the next test's counts.
    void TearDown() override { ReferencePool::ClearAll(); }

    Thing* Make(std::string label) {
        mThings.push_back(std::make_unique<Thing>(Thing{std::move(label)}));
        return mThings.back().get();
    }

    // Without withCreate the creation function stays empty, and a spawn that finds nothing free
    // gives null. The hooks capture the fixture, so the pool must not outlive it.
    std::unique_ptr<Pool> MakePool(int capacity, bool multiSpawn = false, bool withCreate = false) {
        Pool::CreateFunc create;
        if (withCreate) {
            create = [this](IObjectPool<Thing*>&, const std::string& name) {
                journal.push_back("create " + name);
                return Make("made-" + name);
            };
        }
        // Builds one hook per event word. Capturing the bare pointer is enough because the words
        // passed in are string literals, which live as long as the program.
        auto note = [this](const char* what) {
            return [this, what](IObjectPool<Thing*>&, const std::string& name, Thing* const& obj) {
                journal.push_back(std::string(what) + " " + name + " " + obj->label);
            };
        };
        return std::make_unique<Pool>("pool", multiSpawn, capacity, create, note("destroy"), note("spawn"),
                                      note("unspawn"));
    }

    std::vector<std::string> Destroyed() const {
        std::vector<std::string> out;
        for (const auto& line : journal) {
            // Cuts off the eight characters of "destroy ", so "destroy x a" becomes "x a".
            if (line.starts_with("destroy ")) out.push_back(line.substr(8));
        }
        return out;
    }

    // Finds the record collection by the identity of its type object. When no record of this type
    // was requested since the last ClearAll there may be no collection, which counts as zero.
    static int RecordsInUse() {
        for (const ReferenceCollection* c : ReferencePool::Pools()) {
            if (&c->ReferenceType() == &TypeOf<Object<Thing*>>()) return c->UsingReferenceCount();
        }
        return 0;
    }

    std::vector<std::string> journal;

private:
    // Held through unique_ptr, so the pointers given to a pool stay valid when this vector grows
    // and moves its elements.
    std::vector<std::unique_ptr<Thing>> mThings;
};

TEST_F(ObjectPoolTest, RegisterRejectsNoneAndDuplicates) {
    auto pool = MakePool(10);
    Thing* a = Make("a");
    pool->Register("x", a, false);
    EXPECT_EQ(MessageOf([&] { pool->Register("x", nullptr, false); }), "Object is invalid.");
    EXPECT_EQ(MessageOf([&] { pool->Register("y", a, true); }), "ObjectPool has contain obj");
    EXPECT_EQ(pool->FreeCount(), 1);
    EXPECT_EQ(pool->UsingCount(), 0);
    // Neither rejected call may keep a record: only the one for the successful registration is in
    // use.
    EXPECT_EQ(RecordsInUse(), 1);
}

TEST_F(ObjectPoolTest, SpawnTakesTheFirstFreeObjectOfItsName) {
    auto pool = MakePool(10);
    Thing* a = Make("a");
    Thing* b = Make("b");
    Thing* other = Make("other");
    // The last argument files the object as already in use, so the spawn below has to pass over a
    // and take b.
    pool->Register("x", a, true);
    pool->Register("x", b, false);
    pool->Register("y", other, false);

    EXPECT_EQ(pool->Spawn("x"), b);
    EXPECT_EQ(pool->Spawn("x"), nullptr) << "both of x are in use and there is no creation function";
    // Spawning without a name does not fall back on other names: y still has a free object at this
    // point.
    EXPECT_EQ(pool->Spawn(), nullptr);
    EXPECT_EQ(pool->UsingCount(), 2);
    EXPECT_EQ(pool->FreeCount(), 1);
    EXPECT_THAT(journal, ElementsAre("spawn x b")) << "registering spawned calls no hook";
}

TEST_F(ObjectPoolTest, SpawnCreatesWhenNothingIsFree) {
    auto pool = MakePool(10, false, true);
    Thing* made = pool->Spawn("x");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->label, "made-x");
    EXPECT_THAT(journal, ElementsAre("create x", "spawn x made-x"));
    EXPECT_EQ(pool->UsingCount(), 1);
    EXPECT_TRUE(pool->Unspawn(made)) << "a created object is filed in the pool";
    // Capacity 10 leaves the unspawned object in the pool, so it is found again and no second one
    // is created.
    EXPECT_EQ(pool->Spawn("x"), made);
}

TEST_F(ObjectPoolTest, SpawnReturnsNoneWhenCreationGivesNone) {
    // A creation function may decline. The pool then files nothing and passes the null on to the
    // caller.
    Pool pool("pool", false, 10, [](IObjectPool<Thing*>&, const std::string&) -> Thing* { return nullptr; });
    EXPECT_EQ(pool.Spawn("x"), nullptr);
    EXPECT_EQ(pool.FreeCount() + pool.UsingCount(), 0);
}

TEST_F(ObjectPoolTest, CreationThatReturnsAFiledObjectIsRejected) {
    Thing* a = Make("a");
    Pool pool("pool", false, 10, [a](IObjectPool<Thing*>&, const std::string&) { return a; });
    pool.Register("x", a, true);
    // The only x is in use, so Spawn turns to the creation function and gets back an object that
    // is filed already. The error must leave the single existing entry and its single record as
    // they were.
    EXPECT_EQ(MessageOf([&] { pool.Spawn("x"); }), "ObjectPool has contain obj");
    EXPECT_EQ(pool.UsingCount(), 1);
    EXPECT_EQ(RecordsInUse(), 1);
}

TEST_F(ObjectPoolTest, MultiSpawnHandsOutTheFirstObjectEveryTime) {
    auto pool = MakePool(10, true);
    Thing* a = Make("a");
    pool->Register("x", a, false);
    pool->Register("x", Make("b"), false);
    EXPECT_EQ(pool->Spawn("x"), a);
    EXPECT_EQ(pool->Spawn("x"), a);
    EXPECT_EQ(pool->Spawn("x"), a);
    ASSERT_EQ(pool->GetAllObjectInfos().size(), 2u);
    // With multiple spawning an object in use still qualifies, so the search always ends at the
    // first entry: its count reaches 3 and b is never touched.
    EXPECT_EQ(pool->GetAllObjectInfos()[0].SpawnCount(), 3);
    EXPECT_EQ(pool->GetAllObjectInfos()[1].SpawnCount(), 0);
}

TEST_F(ObjectPoolTest, CanSpawnTellsWhetherAnExistingObjectWouldBeHandedOut) {
    struct Case {
        bool multiSpawn;
        bool registered;
        bool inUse;
        bool expected;
    };
    const Case cases[] = {
        {false, false, false, false},  // name never used
        {false, true, false, true},    // a free object
        {false, true, true, false},    // all in use
        {true, true, true, true},      // in use, but several spawns allowed
    };
    for (const Case& c : cases) {
        // Each pool has a creation function, so the expected false answers also show that CanSpawn
        // looks at filed objects only, though Spawn itself could create one.
        auto pool = MakePool(10, c.multiSpawn, true);
        if (c.registered) pool->Register("x", Make("a"), c.inUse);
        EXPECT_EQ(pool->CanSpawn("x"), c.expected)
            << "multi " << c.multiSpawn << " registered " << c.registered << " in use " << c.inUse;
        EXPECT_FALSE(pool->CanSpawn()) << "the empty name is a name of its own";
    }
}

TEST_F(ObjectPoolTest, UnspawnOfAnUnknownObjectAnswersFalse) {
    auto pool = MakePool(10);
    EXPECT_FALSE(pool->Unspawn(nullptr));
    EXPECT_FALSE(pool->Unspawn(Make("stranger")));
    EXPECT_THAT(journal, IsEmpty());
}

TEST_F(ObjectPoolTest, UnspawnOfAFreeObjectRaisesAndChangesNothing) {
    ManualClock clock;
    ScopedClock scoped(clock);
    auto pool = MakePool(0);
    Thing* a = Make("a");
    // Registering a free object does not collect, so it stays in the pool even with a capacity of
    // 0.
    pool->Register("x", a, false);
    pool->Lock(a);
    const auto before = pool->GetAllObjectInfos()[0].LastUseTime();
    // Moves the clock, so that a use time written by the failing call would differ from the one
    // saved before.
    clock.Advance(std::chrono::seconds(5));

    // The count is 0 already. The call must raise before it lowers the count, stamps the time or
    // runs the hook.
    EXPECT_EQ(MessageOf([&] { pool->Unspawn(a); }), "Object spawn count is less than 0.");
    const ObjectInfo info = pool->GetAllObjectInfos()[0];
    EXPECT_EQ(info.SpawnCount(), 0);
    EXPECT_EQ(info.LastUseTime(), before);
    EXPECT_THAT(journal, IsEmpty()) << "neither the hook nor collection ran";
}

TEST_F(ObjectPoolTest, UnspawnRunsTheHookAndRecordsTheTime) {
    ManualClock clock(1'000'000);
    ScopedClock scoped(clock);
    auto pool = MakePool(10);
    Thing* a = Make("a");
    pool->Register("x", a, true);
    clock.Advance(std::chrono::milliseconds(250));
    EXPECT_TRUE(pool->Unspawn(a));
    EXPECT_THAT(journal, ElementsAre("unspawn x a"));
    const ObjectInfo info = pool->GetAllObjectInfos()[0];
    EXPECT_EQ(info.Name(), "x");
    EXPECT_EQ(info.SpawnCount(), 0);
    // The clock started at 1,000,000 ms and was advanced by 250 ms before the unspawn, so the
    // stamp is that of the unspawn and not of the registration.
    EXPECT_EQ(info.LastUseTime(), std::chrono::system_clock::time_point(std::chrono::milliseconds(1'000'250)));
}

TEST_F(ObjectPoolTest, UnspawnByNameUnspawnsEveryObjectOfTheName) {
    auto pool = MakePool(10);
    pool->Register("x", Make("a"), true);
    pool->Register("x", Make("b"), true);
    pool->Register("y", Make("c"), true);
    pool->Unspawn("x");
    // A name without objects is accepted silently, unlike a free object, which raises.
    pool->Unspawn("never used");
    EXPECT_THAT(journal, ElementsAre("unspawn x a", "unspawn x b"));
    EXPECT_EQ(pool->UsingCount(), 1);
}

TEST_F(ObjectPoolTest, UnspawnByNameStopsAtTheFirstFreeObject) {
    auto pool = MakePool(0);
    pool->Register("x", Make("a"), true);
    pool->Register("x", Make("b"), false);
    pool->Register("x", Make("c"), true);
    // The objects are taken in list order: a is unspawned, b is free and raises, and c is never
    // reached. What was done for a is kept, not rolled back.
    EXPECT_EQ(MessageOf([&] { pool->Unspawn("x"); }), "Object spawn count is less than 0.");
    EXPECT_THAT(journal, ElementsAre("unspawn x a")) << "no collection after the error";
    const auto infos = pool->GetAllObjectInfos();
    // With capacity 0 a collection would have destroyed a. All three entries remain because the
    // error leaves the call before it gets that far.
    ASSERT_EQ(infos.size(), 3u);
    EXPECT_EQ(infos[1].SpawnCount(), 0);
    EXPECT_EQ(infos[2].SpawnCount(), 1);
}

TEST_F(ObjectPoolTest, CollectDestroysTheLastFreeObjectsOfTheFirstNamesDownToCapacity) {
    auto pool = MakePool(2);
    // "late" is used first (an empty spawn files the name), so it is walked
    // first although its objects come later.
    EXPECT_EQ(pool->Spawn("late"), nullptr);
    Thing* busy = Make("busy");
    // Four free objects already exceed the capacity of 2, yet nothing is destroyed until the
    // unspawn below.
    pool->Register("early", Make("e1"), false);
    pool->Register("early", Make("e2"), false);
    pool->Register("late", Make("l1"), false);
    pool->Register("late", Make("l2"), false);
    pool->Register("late", busy, true);

    EXPECT_TRUE(pool->Unspawn(busy));
    // Five free objects against a capacity of 2 means three must go. The walk starts with late and
    // takes its objects from the back: busy, l2, l1. That meets the target, so early keeps e1 and
    // e2.
    EXPECT_THAT(Destroyed(), ElementsAre("late busy", "late l2", "late l1"));
    EXPECT_EQ(pool->FreeCount(), 2);
    EXPECT_EQ(RecordsInUse(), 2);
}

TEST_F(ObjectPoolTest, CollectDestroysExactlyOneOfThreeFreeObjectsAtCapacityTwo) {
    auto pool = MakePool(2);
    pool->Register("x", Make("a"), false);
    pool->Register("x", Make("b"), false);
    Thing* c = Make("c");
    pool->Register("x", c, true);
    pool->Unspawn(c);
    // Three objects less a capacity of 2 gives exactly one to destroy, which guards the boundary:
    // stopping one too soon or too late would show in the list.
    EXPECT_THAT(Destroyed(), ElementsAre("x c"));
    EXPECT_EQ(pool->FreeCount(), 2);
}

TEST_F(ObjectPoolTest, CollectLeavesInUseAndLockedObjects) {
    auto pool = MakePool(0);
    Thing* locked = Make("locked");
    Thing* busy = Make("busy");
    Thing* last = Make("last");
    pool->Register("x", locked, false);
    pool->Register("x", busy, true);
    pool->Register("x", last, true);
    pool->Lock(locked);
    // Locking null or an object the pool does not hold is ignored without an error.
    pool->Lock(nullptr);
    pool->Lock(Make("stranger"));

    pool->Unspawn(last);
    // Capacity 0 asks for all three to go, but one is locked and one is in use, so collection
    // destroys the only candidate and gives up.
    EXPECT_THAT(Destroyed(), ElementsAre("x last"));
    EXPECT_EQ(pool->FreeCount() + pool->UsingCount(), 2) << "the pool may stay above its capacity";

    pool->SetCapacity(-5);
    EXPECT_THAT(Destroyed(), ElementsAre("x last")) << "changing the capacity collects nothing";
}

TEST_F(ObjectPoolTest, ReleaseUnusedDestroysEveryFreeUnlockedObject) {
    auto pool = MakePool(100);
    Thing* locked = Make("locked");
    pool->Register("x", Make("a"), false);
    pool->Register("x", locked, false);
    pool->Register("x", Make("busy"), true);
    pool->Register("y", Make("b"), false);
    pool->Lock(locked);

    // This sweep takes no notice of capacity: four objects are far below 100, and the free
    // unlocked ones go all the same.
    pool->ReleaseUnused();
    EXPECT_THAT(Destroyed(), ElementsAre("x a", "y b"));
    EXPECT_EQ(pool->FreeCount(), 1);

    // Unlocking destroys nothing by itself; the object goes with the next sweep.
    pool->UnLockAll();
    pool->ReleaseUnused();
    EXPECT_THAT(Destroyed(), ElementsAre("x a", "y b", "x locked"));
    EXPECT_EQ(pool->UsingCount(), 1);
    EXPECT_FALSE(pool->CanSpawn("y")) << "an emptied name stays, with nothing to spawn";
}

TEST_F(ObjectPoolTest, DestroyDestroysEverythingInListOrderAndDropsTheHooks) {
    auto pool = MakePool(100, false, true);
    pool->Register("x", Make("a"), true);
    pool->Register("y", Make("b"), false);
    pool->Register("x", Make("c"), false);
    pool->Destroy();
    // Objects go name by name, in the order the names were first used, so c comes before b
    // although b was registered earlier. Being in use does not protect a.
    EXPECT_THAT(Destroyed(), ElementsAre("x a", "x c", "y b"));
    EXPECT_EQ(pool->FreeCount() + pool->UsingCount(), 0);
    EXPECT_EQ(RecordsInUse(), 0);

    journal.clear();
    EXPECT_EQ(pool->Spawn("x"), nullptr) << "the creation function is gone";
    EXPECT_THAT(journal, IsEmpty());
}

TEST_F(ObjectPoolTest, AFailingDestroyHookLeavesThePoolConsistent) {
    Thing* a = Make("a");
    Thing* b = Make("b");
    Pool pool("pool", false, 0, nullptr, [](IObjectPool<Thing*>&, const std::string&, Thing* const& obj) {
        if (obj->label == "b") throw std::runtime_error("destroy failed");
    });
    pool.Register("x", a, false);
    pool.Register("x", b, true);
    // With capacity 0 both objects are due, and the walk begins at the back with b. Its hook
    // throws out of Unspawn, which ends the collection before a is reached.
    EXPECT_THROW(pool.Unspawn(b), std::runtime_error);
    EXPECT_EQ(pool.FreeCount(), 1) << "b left the pool before its hook failed";
    EXPECT_FALSE(pool.Unspawn(b));
    // The record of b went back in spite of the exception; the one left belongs to a.
    EXPECT_EQ(RecordsInUse(), 1);
    // The hook throws for b only, so destroying the remaining object succeeds.
    pool.Destroy();
    EXPECT_EQ(RecordsInUse(), 0);
}

TEST_F(ObjectPoolTest, SimpleHooksAreCalledWithNameAndObject) {
    std::vector<std::string> calls;
    auto note = [&calls](const char* what) {
        return [&calls, what](const std::string& name, Thing* const& obj) {
            calls.push_back(std::string(what) + " " + name + " " + obj->label);
        };
    };
    // These hooks take no pool argument. Capacity 0 makes the unspawn collect at once, which is
    // why "destroy" follows "unspawn" in the calls.
    Pool pool("pool", false, 0, [this] { return Make("made"); }, note("destroy"), note("spawn"), note("unspawn"));
    Thing* made = pool.Spawn("x");
    pool.Unspawn(made);
    EXPECT_THAT(calls, ElementsAre("spawn x made", "unspawn x made", "destroy x made"));

    // With null for every hook, the typed empty function is what selects the constructor for
    // simple hooks. A pool without hooks must simply skip them.
    Pool silent("silent", false, 0, Pool::SimpleCreateFunc(), nullptr, nullptr, nullptr);
    EXPECT_EQ(silent.Spawn(), nullptr);
}

TEST_F(ObjectPoolTest, SharedObjectsAreReleasedWhenTheirRecordsGo) {
    ObjectPool<std::shared_ptr<Thing>> pool("shared", false, 0);
    auto thing = std::make_shared<Thing>(Thing{"owned"});
    pool.Register(thing, true);
    // The pool's record holds a share of its own while the object is filed.
    EXPECT_GT(thing.use_count(), 1);
    pool.Unspawn(thing);
    // Only the local pointer is left. A returned record that was not cleared would keep the object
    // alive while lying unused in the reference pool.
    EXPECT_EQ(thing.use_count(), 1) << "collection let go of the pool's share";
    EXPECT_EQ(pool.ObjectType().FullName(), TypeOf<std::shared_ptr<Thing>>().FullName());
}

TEST_F(ObjectPoolTest, DestroyingThePoolObjectReturnsItsRecords) {
    {
        auto pool = MakePool(10);
        pool->Register("x", Make("a"), true);
        pool->Register("x", Make("b"), false);
        // One record per filed object, whether in use or free.
        EXPECT_EQ(RecordsInUse(), 2);
    }
    EXPECT_EQ(RecordsInUse(), 0);
    // The destructor gives the records back but runs no hook, so an owner that relies on the
    // destroy hook has to call Destroy first.
    EXPECT_THAT(journal, IsEmpty()) << "only Destroy runs the destroy hook";
}

}  // namespace Framework::ObjectPool::PoolTest
