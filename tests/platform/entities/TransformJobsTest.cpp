/*
 * Tests jobs that read and write transforms while the main thread goes on. Most tests use an
 * executor that runs nothing until it is waited for, so a scheduled job stays pending and the test
 * can see exactly which access, reparenting or destruction forces it to complete. A held transform
 * carries its pending job, a conflicting touch from the main thread completes that job first, and
 * completion lets the transform go. The last two tests repeat this on real threads, where a missed
 * wait would be a race.
 */
#include "platform/engine/EngineFixture.h"
#include "platform/entities/DeferredJobExecutor.h"
#include "platform/entities/JobHandle.h"
#include "platform/entities/TransformAccess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace Engine::Entities {
namespace {

using Testing::DeferredJobExecutor;

// Poses every valid entry: a rotation about y by its index, a scale that
// doubles the current one.
struct PoseJob {
    // The vector is appended to without a lock, so it suits executors that run the parts on one
    // thread, as the fixture's does; the threaded tests leave it null.
    std::vector<int>* order = nullptr;  // entry indices in the order posed, when given
    void Execute(int index, const TransformAccess& transform) const {
        if (order) order->push_back(index);
        if (!transform.IsValid()) return;
        // Index 0 gives 10 degrees and index 2 gives 30; the + 1 keeps entry 0 from being posed to
        // no rotation at all.
        transform.SetRotation(Quaternion::AngleAxis(static_cast<float>(index + 1) * 10.0f, {0, 1, 0}));
        transform.SetLocalScale(transform.LocalScale() * 2.0f);
    }
};

void ExpectRotation(const Quaternion& actual, const Quaternion& expected) {
    // q and -q are the same rotation, so the dot product may be 1 or -1; its absolute value
    // accepts both.
    EXPECT_NEAR(std::fabs(Quaternion::Dot(actual, expected)), 1.0f, 1e-5f);
}

class TransformJobsTest : public EngineTest::EngineFixture {
protected:
    // Declared before the scope that refers to it, since members are destroyed in reverse order.
    DeferredJobExecutor executor;
    ScopedJobExecutor scope{executor};
};

TEST_F(TransformJobsTest, MainThreadAccessToAHeldTransformCompletesTheJobFirst) {
    SceneObject& parent = SceneObject::Create("parent");
    SceneObject& child = SceneObject::Create("child");
    SceneObject& other = SceneObject::Create("other");
    child.GetTransform().SetParent(&parent.GetTransform());
    parent.GetTransform().SetRotation(Quaternion::AngleAxis(90, {1, 0, 0}));

    // Each access, on a fresh job over the child alone.
    struct Case {
        const char* what;
        std::function<void()> access;
        bool completes;
    };
    const std::vector<Case> cases = {
        {"child's world rotation", [&] { (void)child.GetTransform().Rotation(); }, true},
        {"child's local scale", [&] { (void)child.GetTransform().LocalScale(); }, true},
        {"child's position write", [&] { child.GetTransform().SetPosition({1, 2, 3}); }, true},
        {"parent's rotation write (the job reads it)", [&] { parent.GetTransform().SetLocalRotation({}); }, true},
        {"reparenting the child", [&] { child.GetTransform().SetParent(nullptr); }, true},
        {"an unrelated transform", [&] { other.GetTransform().SetLocalScale({5, 5, 5}); }, false},
        {"the child's hierarchy links", [&] { (void)child.GetTransform().Parent(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts back the link that the reparenting case cuts, so that the order of the cases does
        // not matter.
        child.GetTransform().SetParent(&parent.GetTransform(), false);
        TransformAccessArray list(1);
        list.Add(child.GetTransform().InstanceId());
        JobHandle handle = ScheduleTransformJob(PoseJob{}, list);
        // Without this, a job that finished early would make the cases expecting completion pass
        // for nothing.
        EXPECT_FALSE(handle.IsCompleted());
        c.access();
        EXPECT_EQ(handle.IsCompleted(), c.completes);
        // Needed for the two cases that leave the job pending; afterwards neither the posed child
        // nor the parent it was read against may still be held.
        handle.Complete();
        EXPECT_EQ(child.GetTransform().PendingJob(), nullptr);
        EXPECT_EQ(parent.GetTransform().PendingJob(), nullptr);
    }
}

TEST_F(TransformJobsTest, TheJobsResultIsWhatTheMainThreadReads) {
    SceneObject& root = SceneObject::Create("root");
    root.GetTransform().SetRotation(Quaternion::AngleAxis(30, {0, 0, 1}));
    SceneObject& child = SceneObject::Create("child");
    child.GetTransform().SetParent(&root.GetTransform(), false);
    child.GetTransform().SetLocalScale({1, 2, 3});

    TransformAccessArray list(2);
    list.Add(child.GetTransform().InstanceId());
    JobHandle handle = ScheduleTransformJob(PoseJob{}, list);
    EXPECT_EQ(executor.ran, 0);
    // Reading the rotation is what runs the job: ran is 0 before and 1 after. Index 0 asks for 10
    // degrees, and the scale goes from (1, 2, 3) to (2, 4, 6).
    ExpectRotation(child.GetTransform().Rotation(), Quaternion::AngleAxis(10, {0, 1, 0}));
    EXPECT_EQ(child.GetTransform().LocalScale(), (Vector3{2, 4, 6}));
    EXPECT_EQ(executor.ran, 1);
    // The parent's own rotation is untouched: only the child's local one
    // carries the world rotation asked for.
    ExpectRotation(root.GetTransform().Rotation(), Quaternion::AngleAxis(30, {0, 0, 1}));
}

TEST_F(TransformJobsTest, DestroyingAHeldObjectLetsTheJobFinishBeforeItGoes) {
    SceneObject& parent = SceneObject::Create("parent");
    SceneObject& child = SceneObject::Create("child");
    child.GetTransform().SetParent(&parent.GetTransform());
    TransformAccessArray list(1);
    list.Add(child.GetTransform().InstanceId());
    JobHandle handle = ScheduleTransformJob(PoseJob{}, list);

    Destroy(&parent);  // takes the held child with it
    Frames();
    // The job must have run once rather than been dropped, although nothing here waits on the
    // handle. The entry stays in the list, but its object reference is empty once the child is
    // gone.
    EXPECT_TRUE(handle.IsCompleted());
    EXPECT_EQ(executor.ran, 1);
    EXPECT_FALSE(list[0].object);
}

// Records the world rotation each entry had when the job ran.
struct SeenRotationJob {
    std::vector<Quaternion>* seen;
    void Execute(int index, const TransformAccess& transform) const {
        // Each index writes its own slot, so no lock is needed, but the caller must size the
        // vector first. An invalid entry leaves its slot as it was.
        if (transform.IsValid()) (*seen)[static_cast<std::size_t>(index)] = transform.Rotation();
    }
};

TEST_F(TransformJobsTest, DestroyingAnAncestorFinishesTheJobBeforeTheHierarchyComesApart) {
    // root -> middle -> leaf; destroying either the leaf or the middle one.
    for (const bool destroyMiddle : {false, true}) {
        SCOPED_TRACE(destroyMiddle ? "the middle object" : "the leaf itself");
        SceneObject& root = SceneObject::Create("root");
        SceneObject& middle = SceneObject::Create("middle");
        SceneObject& leaf = SceneObject::Create("leaf");
        middle.GetTransform().SetParent(&root.GetTransform(), false);
        leaf.GetTransform().SetParent(&middle.GetTransform(), false);
        root.GetTransform().SetLocalRotation(Quaternion::AngleAxis(90, {1, 0, 0}));
        middle.GetTransform().SetLocalRotation(Quaternion::AngleAxis(30, {0, 1, 0}));
        // Expected value, taken while the chain is whole: the root's 90 degrees about x combined
        // with the middle's 30 about y. A job that ran after the chain was cut would see something
        // else.
        const Quaternion before = leaf.GetTransform().Rotation();

        std::vector<Quaternion> seen(1);
        TransformAccessArray list(1);
        list.Add(leaf.GetTransform().InstanceId());
        JobHandle handle = ScheduleTransformJob(SeenRotationJob{&seen}, list);
        Destroy(destroyMiddle ? &middle : &leaf);
        Frames();
        EXPECT_TRUE(handle.IsCompleted());
        ExpectRotation(seen[0], before);
        Destroy(&root);
        Frames();
    }
}

TEST_F(TransformJobsTest, EntriesKeepWhatTheirIdsNamedWhenAdded) {
    SceneObject& kept = SceneObject::Create("kept");
    SceneObject& gone = SceneObject::Create("gone");
    // Read while the object still exists; the reference must not be used after the frames that
    // destroy it.
    const std::int32_t goneId = gone.GetTransform().InstanceId();
    Destroy(&gone);
    Frames();

    TransformAccessArray list(4);
    list.Add(kept.GetTransform().InstanceId());
    list.Add(kept.InstanceId());  // the scene object, not its transform
    list.Add(goneId);
    list.Add(0);
    ASSERT_EQ(list.Length(), 4);
    // Two separate questions are asked of these entries. IsValid wants a live transform, so the
    // scene object's id fails it; NamesLiveObject wants the id the entry was added with and a live
    // object behind it, so that same entry passes.
    const TransformAccess transform(list[0]), object(list[1]), destroyed(list[2]), none(list[3]);
    EXPECT_TRUE(transform.IsValid());
    EXPECT_TRUE(transform.NamesLiveObject(kept.GetTransform().InstanceId()));
    EXPECT_FALSE(transform.NamesLiveObject(kept.InstanceId()));
    EXPECT_FALSE(object.IsValid());
    EXPECT_TRUE(object.NamesLiveObject(kept.InstanceId()));
    EXPECT_FALSE(destroyed.IsValid());
    EXPECT_FALSE(destroyed.NamesLiveObject(goneId));
    EXPECT_FALSE(none.IsValid());

    // Every entry is handed to the job, valid or not; only valid ones are posed.
    std::vector<int> order;
    kept.GetTransform().SetLocalScale({1, 1, 1});
    ScheduleTransformJob(PoseJob{&order}, list).Complete();
    // Entries may run in any order across hierarchies, so the indices are sorted before comparing.
    std::sort(order.begin(), order.end());
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(kept.GetTransform().LocalScale(), (Vector3{2, 2, 2}));
}

TEST_F(TransformJobsTest, AParentAndItsChildrenArePosedInListOrderInOnePart) {
    SceneObject& a = SceneObject::Create("a");
    SceneObject& b = SceneObject::Create("b");
    SceneObject& aChild = SceneObject::Create("aChild");
    aChild.GetTransform().SetParent(&a.GetTransform());
    TransformAccessArray list(3);
    // Child first, parent last, with an unrelated object between. The child takes 10 degrees
    // (index 0) while its parent is unturned, then the parent takes 30 (index 2) and carries it to
    // 40. Posed the other way round, the child would end at 10.
    list.Add(aChild.GetTransform().InstanceId());
    list.Add(b.GetTransform().InstanceId());
    list.Add(a.GetTransform().InstanceId());

    std::vector<int> order;
    ScheduleTransformJob(PoseJob{&order}, list).Complete();
    // Two roots: a's hierarchy (entries 0 then 2) and b's.
    ASSERT_EQ(order.size(), 3u);
    const auto zero = std::find(order.begin(), order.end(), 0);
    const auto two = std::find(order.begin(), order.end(), 2);
    // Where b falls is left open: 0, 2, 1 and 1, 0, 2 both pass, as long as 2 directly follows 0.
    EXPECT_EQ(two - zero, 1);
    // The child was posed before its parent turned: its world rotation is
    // the parent's new one times what the child's local became.
    ExpectRotation(aChild.GetTransform().Rotation(), Quaternion::AngleAxis(40, {0, 1, 0}));
}

TEST_F(TransformJobsTest, AJobThatThrowsIsReportedAndTheHandleStillCompletes) {
    struct Throwing {
        void Execute() const { throw std::runtime_error("job failed"); }
    };
    JobHandle handle = Schedule(Throwing{});
    handle.Complete();
    EXPECT_TRUE(handle.IsCompleted());
    ASSERT_FALSE(console.empty());
    EXPECT_NE(console.back().condition.find("job failed"), std::string::npos);
}

TEST_F(TransformJobsTest, AnExecutorThatFailsWhileWaitedForIsReportedAndTheTransformsAreLetGo) {
    // Runs the parts, then fails the way a scheduler's wait can.
    struct FailingExecutor final : JobExecutor {
        struct Failing final : Running {
            std::size_t count;
            std::function<void(std::size_t)> part;
            void Wait() override {
                for (std::size_t i = 0; i < count; ++i) part(i);
                // Thrown after the parts are done, so the failure belongs to the wait itself and
                // not to a part.
                throw std::runtime_error("scheduler failed");
            }
        };
        std::unique_ptr<Running> Start(std::size_t count, std::function<void(std::size_t)> part) override {
            auto running = std::make_unique<Failing>();
            running->count = count;
            running->part = std::move(part);
            return running;
        }
    } failing;
    ScopedJobExecutor failingScope(failing);
    SceneObject& object = SceneObject::Create("object");
    TransformAccessArray list(1);
    list.Add(object.GetTransform().InstanceId());
    JobHandle handle = ScheduleTransformJob(PoseJob{}, list);
    handle.Complete();
    EXPECT_TRUE(handle.IsCompleted());
    EXPECT_EQ(object.GetTransform().PendingJob(), nullptr);
    ASSERT_FALSE(console.empty());
    EXPECT_NE(console.back().condition.find("scheduler failed"), std::string::npos);
}

TEST_F(TransformJobsTest, PlainThreadsRethrowThePartsFirstFailureWhenWaitedFor) {
    ThreadJobExecutor threads(3);
    std::atomic<int> ran{0};
    // Started directly, without a JobHandle, so the exception reaches the caller of Wait instead
    // of the console.
    auto running = threads.Start(8, [&](std::size_t i) {
        ++ran;
        if (i == 5) throw std::runtime_error("part failed");
    });
    EXPECT_THROW(running->Wait(), std::runtime_error);
    // The failing part counts itself before throwing, and the failure does not cancel the other
    // seven.
    EXPECT_EQ(ran.load(), 8);
}

TEST_F(TransformJobsTest, HoldingATransformAnotherJobHoldsCompletesThatJob) {
    SceneObject& shared = SceneObject::Create("shared");
    TransformAccessArray list(1);
    list.Add(shared.GetTransform().InstanceId());
    JobHandle first = ScheduleTransformJob(PoseJob{}, list);
    // Scheduling over the same transform finishes the first job: the scale goes from 1 to 2 here,
    // then from 2 to 4 when the read below completes the second.
    JobHandle second = ScheduleTransformJob(PoseJob{}, list);
    EXPECT_TRUE(first.IsCompleted());
    // Checked before the scale is read, since that read completes the second job.
    EXPECT_FALSE(second.IsCompleted());
    EXPECT_EQ(shared.GetTransform().LocalScale(), (Vector3{4, 4, 4}));
}

// Plain threads, so the thread sanitizer sees every hand-off.
TEST(TransformJobsThreads, WorkersPoseTransformsWhileTheMainThreadGoesOn) {
    Engine::Console::SetEcho(false);
    Engine::Reset();
    ThreadJobExecutor threads(4);
    ScopedJobExecutor scope(threads);
    constexpr std::size_t kCount = 64;
    std::vector<SceneObject*> parents, children, bystanders;
    for (std::size_t i = 0; i < kCount; ++i) {
        parents.push_back(&SceneObject::Create("parent"));
        children.push_back(&SceneObject::Create("child"));
        children.back()->GetTransform().SetParent(&parents.back()->GetTransform());
        bystanders.push_back(&SceneObject::Create("bystander"));
    }
    for (int frame = 0; frame < 20; ++frame) {
        TransformAccessArray list(static_cast<int>(kCount));
        for (SceneObject* child : children) list.Add(child->GetTransform().InstanceId());
        JobHandle handle = ScheduleTransformJob(PoseJob{}, list);
        // What the job does not hold stays free to use meanwhile.
        for (SceneObject* b : bystanders) b->GetTransform().SetLocalPosition({static_cast<float>(frame), 0, 0});
        SceneObject::Create("made meanwhile");
        // A parent the job reads is held: turning it completes the job first.
        parents[frame % kCount]->GetTransform().SetRotation(Quaternion::AngleAxis(static_cast<float>(frame), {1, 0, 0}));
        EXPECT_TRUE(handle.IsCompleted());
        for (std::size_t i = 0; i < kCount; ++i) {
            Transform& child = children[i]->GetTransform();
            // The parent turned this frame took its child along after the job had posed it, so
            // that child no longer has the posed world rotation. In frame 5 that is pair 5; child
            // 6 must still be at 70 degrees.
            if (i != static_cast<std::size_t>(frame) % kCount) {
                ExpectRotation(child.Rotation(), Quaternion::AngleAxis(static_cast<float>(i + 1) * 10.0f, {0, 1, 0}));
            }
            EXPECT_FLOAT_EQ(child.LocalScale().x, 2.0f);
            // Back to 1 so that the next frame's doubling gives 2 again.
            child.SetLocalScale({1, 1, 1});
        }
    }
    Engine::Reset();
    Engine::Console::SetEcho(true);
}

// The job runs on its own threads while the hierarchy it reads is torn
// down; the thread sanitizer sees any access the destroy does not wait for.
TEST(TransformJobsThreads, DestroyingAHeldObjectOrItsAncestorWaitsForTheRunningJob) {
    Engine::Console::SetEcho(false);
    Engine::Reset();
    ThreadJobExecutor threads(4);
    ScopedJobExecutor scope(threads);
    constexpr int kChains = 32;
    for (int round = 0; round < 4; ++round) {
        std::vector<SceneObject*> middles, leaves;
        SceneObject& root = SceneObject::Create("root");
        root.GetTransform().SetLocalRotation(Quaternion::AngleAxis(45, {0, 0, 1}));
        for (int i = 0; i < kChains; ++i) {
            middles.push_back(&SceneObject::Create("middle"));
            middles.back()->GetTransform().SetParent(&root.GetTransform(), false);
            leaves.push_back(&SceneObject::Create("leaf"));
            leaves.back()->GetTransform().SetParent(&middles.back()->GetTransform(), false);
        }
        TransformAccessArray list(kChains);
        // Leaves alone are listed, yet their world rotations depend on the middles and the root,
        // which is why destroying one of those must wait too.
        for (SceneObject* leaf : leaves) list.Add(leaf->GetTransform().InstanceId());
        JobHandle handle = ScheduleTransformJob(PoseJob{}, list);
        // Alternately a leaf, an ancestor of one, and the shared root.
        SceneObject* target = round == 0 ? leaves[0] : round == 1 ? middles[1] : &root;
        Destroy(target);
        Engine::RunFrame();
        EXPECT_TRUE(handle.IsCompleted());
        // In rounds 2 and 3 the root is already gone, and only its address is compared; in the
        // others it is destroyed here so no chain survives into the next round.
        if (target != &root) {
            Destroy(&root);
            Engine::RunFrame();
        }
    }
    Engine::Reset();
    Engine::Console::SetEcho(true);
}

}  // namespace
}  // namespace Engine::Entities
