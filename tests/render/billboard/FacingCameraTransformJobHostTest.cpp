/*
 * Checks that tracked billboards turn to the camera's rotation and scale with its size, whether a
 * job or a loop on the main thread does the work. Pose sends one call to the chosen form, and the
 * parameterized tests hold the three forms to the same results. The host keeps its last job and
 * its transform list in static state, so the fixture clears it after each test. Other tests swap
 * in executors that defer the job, run it on threads, or detect one left pending at process exit.
 */
#include "platform/engine/EngineFixture.h"
#include "platform/entities/DeferredJobExecutor.h"
#include "render/billboard/FacingCameraTransformJobHost.h"

#include "framework/base/Dictionary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {

using Engine::Quaternion;
using Engine::SceneObject;
using Engine::Transform;
using Engine::Vector3;
using EngineFramework::FacingCameraData;
using Host = EngineFramework::FacingCameraTransformJobHost;
using Tracked = Framework::Dictionary<std::int32_t, FacingCameraData>;

// Job and JobChecked differ only in the fourth argument that Pose hands to BuildAndRun; MainThread
// takes the separate entry point without a job.
enum class Form { Job, JobChecked, MainThread };

// The final true makes BuildAndRun finish its job before it returns, so a caller can compare
// results right after Pose in any form.
void Pose(Form form, const Quaternion& rotation, const Tracked& tracked, float size) {
    const Host::TrackingMap view(tracked);
    if (form == Form::MainThread) Host::BuildAndRunSetInMainThread(rotation, view, size);
    else Host::BuildAndRun(rotation, view, size, form == Form::JobChecked, true);
}

const Quaternion kCamera = Quaternion::Euler(30, 45, 0);

class FacingCameraTest : public EngineTest::EngineFixture, public ::testing::WithParamInterface<Form> {
protected:
    // The host's static state outlives a test, so its job is completed and its list dropped before
    // the base class tears down the engine.
    void TearDown() override {
        Host::StopAndClear();
        EngineFixture::TearDown();
    }

    static Transform& NewTransform(const Vector3& scale = {1, 1, 1}) {
        Transform& transform = SceneObject::Create("billboard").GetTransform();
        transform.SetLocalScale(scale);
        return transform;
    }
};

// Stands for the job runtime, which goes at exit before the host's static
// handle would: a job still pending then ends the program with code 3.
class ExitCheckingExecutor final : public Engine::Entities::JobExecutor {
public:
    // std::_Exit ends the process at once, without running further static destructors, so nothing
    // later can replace code 3.
    ~ExitCheckingExecutor() override {
        if (pending > 0) std::_Exit(3);
    }
    // A job counts as pending from here until its first Wait. It holds the counter by reference,
    // so it must not be waited on after the executor is gone.
    std::unique_ptr<Running> Start(std::size_t count, std::function<void(std::size_t)> part) override {
        ++pending;
        return std::make_unique<Checked>(count, std::move(part), pending);
    }

private:
    struct Checked final : Running {
        Checked(std::size_t count, std::function<void(std::size_t)> part, int& pending)
            : count(count), part(std::move(part)), pending(pending) {}
        // Dropping a job that was never waited on still runs its parts and brings the counter back
        // down.
        ~Checked() override { Wait(); }
        void Wait() override {
            if (done) return;
            // Set before the parts run, so that a Wait reached again from within a part returns at
            // once. It also keeps later waits from lowering the counter twice.
            done = true;
            for (std::size_t i = 0; i < count; ++i) part(i);
            --pending;
        }
        std::size_t count;
        std::function<void(std::size_t)> part;
        int& pending;
        bool done = false;
    };
    int pending = 0;
};

[[noreturn]] void ExitWithAJobPending() {
    Engine::Console::SetEcho(false);
    Engine::Reset();  // the scene objects come up first, as in a game
    // std::exit destroys static objects but does not unwind this stack, so these two must be
    // static for their destructors to run. They go in reverse order of construction: the scope
    // first, then the executor with its check.
    static ExitCheckingExecutor executor;
    static Engine::Entities::ScopedJobExecutor scope(executor);
    Tracked tracked;
    tracked.Add(SceneObject::Create("billboard").GetTransform().InstanceId(), FacingCameraData({4, 5, 6, 8}, 10, 20, false));
    const Host::TrackingMap view(tracked);
    Host::BuildAndRun(kCamera, view, 15, false);
    // Code 1 means that the job was already complete here, in which case the test would prove
    // nothing about the exit. Code 0 therefore needs both a pending job at this point and no code
    // 3 from the executor's destructor.
    std::exit(Host::LastJob().IsCompleted() ? 1 : 0);
}

// The threadsafe style runs the exit in a fresh process of its own.
TEST(FacingCameraDeathTest, AJobPendingAtExitCompletesBeforeTheJobRuntimeGoes) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ExitWithAJobPending(), ::testing::ExitedWithCode(0), "");
}

TEST(FacingCameraInverseLerpTest, GivesTheFractionOrZeroForEqualEnds) {
    struct Case {
        float a, b, value, expected;
    };
    // The fraction is not clamped, so 5 between 10 and 20 gives -0.5, and the ends may be in
    // falling order. 1 + 1e-7f rounds to the next float above 1, a gap of about 1.2e-7 that counts
    // as equal ends, while the gap of 2.4e-7 above 0 still gives a real fraction.
    const Case cases[] = {
        {10, 20, 15, 0.5f}, {10, 20, 20, 1}, {10, 20, 5, -0.5f}, {20, 10, 15, 0.5f},
        {3, 3, 100, 0},     {1, 1 + 1e-7f, 5, 0},  {0, 2.4e-7f, 2.4e-7f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " " << c.b << " " << c.value);
        EXPECT_FLOAT_EQ(Host::InverseLerp(c.a, c.b, c.value), c.expected);
    }
}

TEST_P(FacingCameraTest, ScalesWithTheCameraSizeAndHidesOutsideTheBand) {
    struct Case {
        const char* what;
        int minSize, maxSize;
        bool keepShow;
        float size;
        float x, y;  // 0, 0: hidden
    };
    // The scale data holds a first pair (4, 5) and a second pair (6, 8), blended by the size's
    // fraction within the band. Size 15 in 10 to 20 gives 0.5 and so (5, 6.5); size 5 gives -0.5
    // and, when kept, (3, 3.5). Keeping applies only below the minimum, as 20.001 is hidden even
    // with it set. Equal sizes give fraction 0 and never hide, so the first pair holds at any
    // size.
    const Case cases[] = {
        {"at the maximum: the second scale exactly", 10, 20, false, 20, 6, 8},
        {"just above the maximum: hidden", 10, 20, true, 20.001f, 0, 0},
        {"in the band", 10, 20, false, 15, 5, 6.5f},
        {"at the minimum: the first scale", 10, 20, false, 10, 4, 5},
        {"below the minimum: hidden", 10, 20, false, 5, 0, 0},
        {"below the minimum, kept: extrapolated", 10, 20, true, 5, 3, 3.5f},
        {"equal sizes, below", 10, 10, false, 5, 4, 5},
        {"equal sizes, at", 10, 10, false, 10, 4, 5},
        {"equal sizes, far above", 10, 10, false, 1000, 4, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The 9s match no expected value, so an object left untouched fails. The z of 7 must
        // survive in each case, also when x and y become 0.
        Transform& transform = NewTransform({9, 9, 7});
        Tracked tracked;
        tracked.Add(transform.InstanceId(), FacingCameraData({4, 5, 6, 8}, c.minSize, c.maxSize, c.keepShow));
        Pose(GetParam(), kCamera, tracked, c.size);
        EXPECT_EQ(transform.LocalScale(), (Vector3{c.x, c.y, 7}));
        // A quaternion and its negation describe the same rotation, so the sign of the dot product
        // is ignored.
        EXPECT_NEAR(std::fabs(Quaternion::Dot(transform.Rotation(), kCamera)), 1.0f, 1e-6f);
        EXPECT_TRUE(Host::LastJob().IsCompleted());
    }
}

TEST_P(FacingCameraTest, ObjectsDestroyedSinceTheyWereTrackedAreSkipped) {
    Transform& kept = NewTransform();
    Transform& gone = NewTransform({3, 3, 3});
    Tracked tracked;
    // The destroyed object is added first, so a loop that gave up at a missing id would leave the
    // other one unposed.
    tracked.Add(gone.InstanceId(), FacingCameraData({2, 2, 2, 2}, 0, 10, false));
    tracked.Add(kept.InstanceId(), FacingCameraData({2, 2, 2, 2}, 0, 10, false));
    Engine::Destroy(&gone.GetSceneObject());
    Frames();
    Pose(GetParam(), kCamera, tracked, 5);
    EXPECT_EQ(kept.LocalScale(), (Vector3{2, 2, 1}));
    // A destroyed object is skipped silently; the warning is for ids that belong to another kind
    // of object.
    EXPECT_TRUE(console.empty());
}

TEST_P(FacingCameraTest, AnEmptySetLeavesNothingPending) {
    const Tracked tracked;
    Pose(GetParam(), kCamera, tracked, 5);
    EXPECT_TRUE(Host::LastJob().IsCompleted());
    EXPECT_FALSE(Host::HasTransformAccessArray());
}

// Runs each TEST_P once per form. GoogleTest needs the generated names to be unique and free of
// spaces and punctuation, so a new form needs its own name here.
INSTANTIATE_TEST_SUITE_P(Forms, FacingCameraTest, testing::Values(Form::Job, Form::JobChecked, Form::MainThread),
                         [](const testing::TestParamInfo<Form>& info) {
                             switch (info.param) {
                             case Form::Job: return "Job";
                             case Form::JobChecked: return "JobChecked";
                             case Form::MainThread: return "MainThread";
                             }
                             return "";
                         });

// A separate suite for tests that choose their forms themselves. They are plain TEST_F tests, so
// they must not call GetParam, which has a value only in parameterized tests.
class FacingCameraHostTest : public FacingCameraTest {};

// Objects under turned, scaled parents, some hidden, some kept below the band.
struct Scene {
    std::vector<Transform*> transforms;
    Tracked tracked;

    // The remainders mix the bands: object 8 gets sizes 1 to 13 and is not kept below them, object
    // 9 gets 2 to 14 and is. For 33 and 34 the minimum equals the maximum, which brings in the
    // equal-sizes case; the minimum is never the larger one.
    Scene() {
        for (int i = 0; i < 40; ++i) {
            Transform& parent = SceneObject::Create("parent").GetTransform();
            parent.SetRotation(Quaternion::Euler(static_cast<float>(i) * 7, static_cast<float>(i) * 3, 11));
            parent.SetLocalScale({1.5f, 0.5f, 2});
            Transform& child = SceneObject::Create("child").GetTransform();
            child.SetParent(&parent, false);
            child.SetLocalScale({1, 1, 0.25f * static_cast<float>(i)});
            transforms.push_back(&child);
            const auto f = static_cast<float>(i);
            tracked.Add(child.InstanceId(),
                        FacingCameraData({f * 0.1f, f * 0.2f, f * 0.3f + 1, 2 - f * 0.01f}, i % 7, 5 + i % 11, i % 3 == 0));
        }
    }
    std::vector<std::pair<Vector3, Quaternion>> Poses() const {
        std::vector<std::pair<Vector3, Quaternion>> poses;
        for (const Transform* t : transforms) poses.emplace_back(t->LocalScale(), t->LocalRotation());
        return poses;
    }
};

bool SamePoses(const std::vector<std::pair<Vector3, Quaternion>>& a, const std::vector<std::pair<Vector3, Quaternion>>& b) {
    return a == b;
}

TEST_F(FacingCameraHostTest, BothFormsPoseEveryObjectTheSame) {
    std::vector<std::vector<std::pair<Vector3, Quaternion>>> results;
    for (const Form form : {Form::Job, Form::JobChecked, Form::MainThread}) {
        // Each form starts from a newly built scene. On a shared one, a form that wrote nothing
        // would still match the poses left by the form before it.
        Engine::Reset();
        const Scene scene;
        for (const float size : {0.5f, 4.0f, 9.0f, 30.0f}) Pose(form, kCamera, scene.tracked, size);
        results.push_back(scene.Poses());
    }
    EXPECT_TRUE(SamePoses(results[0], results[1]));
    EXPECT_TRUE(SamePoses(results[0], results[2]));
}

TEST_F(FacingCameraHostTest, EveryEntryPointCompletesThePendingJobFirst) {
    // Holds a started job back until something completes it, so the pending state checked below
    // does not depend on thread timing.
    Engine::Entities::Testing::DeferredJobExecutor executor;
    Engine::Entities::ScopedJobExecutor scope(executor);
    Transform& transform = NewTransform();
    Tracked tracked;
    tracked.Add(transform.InstanceId(), FacingCameraData({1, 1, 3, 3}, 0, 10, false));
    const Host::TrackingMap view(tracked);

    const std::vector<std::pair<const char*, std::function<void()>>> next = {
        {"a second BuildAndRun", [&] { Host::BuildAndRun(kCamera, view, 10, false); }},
        {"BuildAndRun finishing now", [&] { Host::BuildAndRun(kCamera, view, 10, true, true); }},
        {"the main-thread form", [&] { Host::BuildAndRunSetInMainThread(kCamera, view, 10); }},
        {"StopAndClear", [] { Host::StopAndClear(); }},
    };
    for (const auto& [what, call] : next) {
        SCOPED_TRACE(what);
        Host::BuildAndRun(Quaternion::Identity(), view, 5, false);
        // Keeps a handle of its own, because the call under test may put another job in the host's
        // place for the last one.
        const Engine::Entities::JobHandle first = Host::LastJob();
        EXPECT_FALSE(first.IsCompleted());
        EXPECT_TRUE(Host::HasTransformAccessArray());
        call();
        EXPECT_TRUE(first.IsCompleted());
    }
    // The main-thread form leaves the last list as it was.
    Host::BuildAndRun(kCamera, view, 5, false);
    Host::BuildAndRunSetInMainThread(kCamera, view, 10);
    EXPECT_TRUE(Host::HasTransformAccessArray());
    // Reading a transform the pending job holds completes it.
    Host::BuildAndRun(kCamera, view, 5, false);
    // Size 5 is halfway from 0 to 10, so the scale is halfway from 1 to 3. The main-thread call
    // before it used size 10 and left 3, so a read that did not wait for the job would show 3
    // here.
    EXPECT_EQ(transform.LocalScale(), (Vector3{2, 2, 1}));
    EXPECT_TRUE(Host::LastJob().IsCompleted());
}

TEST_F(FacingCameraHostTest, TheJobFormFollowsTheTrackedSetAndItsValuesFromCallToCall) {
    Transform& a = NewTransform();
    Transform& b = NewTransform();
    Tracked tracked;
    tracked.Add(a.InstanceId(), FacingCameraData({2, 2, 2, 2}, 0, 10, false));
    struct Step {
        const char* what;
        std::function<void()> change;
        Vector3 a, b;
    };
    // The steps build on one another and share the same tracked set. Changing a value keeps the
    // ids as they were, so a list reused for the same ids must still pick up new scale data. The
    // last step resets the removed object by hand to 1: had it still been posed, it would return
    // to 4.
    const Step steps[] = {
        {"one object", [] {}, {2, 2, 1}, {1, 1, 1}},
        {"an object added", [&] { tracked.Add(b.InstanceId(), FacingCameraData({3, 3, 3, 3}, 0, 10, false)); },
         {2, 2, 1}, {3, 3, 1}},
        {"a value changed in an unchanged set", [&] { tracked.Set(a.InstanceId(), FacingCameraData({4, 4, 4, 4}, 0, 10, false)); },
         {4, 4, 1}, {3, 3, 1}},
        {"an object removed", [&] {
             tracked.Remove(a.InstanceId());
             a.SetLocalScale({1, 1, 1});
         }, {1, 1, 1}, {3, 3, 1}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        Pose(Form::JobChecked, kCamera, tracked, 5);
        EXPECT_EQ(a.LocalScale(), step.a);
        EXPECT_EQ(b.LocalScale(), step.b);
    }
    // An object destroyed while the set stays the same is skipped.
    Engine::Destroy(&b.GetSceneObject());
    Frames();
    // The destroyed object is now the only id in the set, so both calls have nothing live to pose
    // and must still end with a completed job.
    Pose(Form::Job, kCamera, tracked, 5);
    Pose(Form::JobChecked, kCamera, tracked, 5);
    EXPECT_TRUE(Host::LastJob().IsCompleted());
}

TEST_F(FacingCameraHostTest, TheMainThreadFormSkipsIdsOfOtherKindsWithOneWarning) {
    Transform& transform = NewTransform();
    SceneObject& a = SceneObject::Create("a");
    SceneObject& b = SceneObject::Create("b");
    Tracked tracked;
    // These are ids of scene objects, not of their transforms. They stand on both sides of the
    // valid id, so skipping one must neither end the loop nor shift the scale data of the next.
    tracked.Add(a.InstanceId(), FacingCameraData({2, 2, 2, 2}, 0, 10, false));
    tracked.Add(transform.InstanceId(), FacingCameraData({2, 2, 2, 2}, 0, 10, false));
    tracked.Add(b.InstanceId(), FacingCameraData({2, 2, 2, 2}, 0, 10, false));
    Host::BuildAndRunSetInMainThread(kCamera, Host::TrackingMap(tracked), 5);
    EXPECT_EQ(transform.LocalScale(), (Vector3{2, 2, 1}));
    EXPECT_EQ(a.GetTransform().LocalScale(), (Vector3{1, 1, 1}));
    ASSERT_EQ(console.size(), 1u);
    EXPECT_EQ(console[0].type, Engine::LogType::Warning);
    // The two skipped ids share one warning that carries their count, instead of one message each.
    EXPECT_NE(console[0].condition.find("2 tracked id(s)"), std::string::npos);
}

TEST_F(FacingCameraHostTest, MoreIdsThanTheFixedBufferHoldsAreAllPosed) {
    std::vector<Transform*> transforms;
    Tracked tracked;
    for (int i = 0; i < 1000; ++i) {
        transforms.push_back(&NewTransform());
        tracked.Add(transforms.back()->InstanceId(), FacingCameraData({3, 3, 3, 3}, 0, 10, false));
    }
    // The second round repeats the call with the same large set. Scales go back to 1 in between,
    // so it cannot pass on values left by the first.
    for (int round = 0; round < 2; ++round) {
        Host::BuildAndRunSetInMainThread(kCamera, Host::TrackingMap(tracked), 5);
        for (const Transform* t : transforms) ASSERT_EQ(t->LocalScale(), (Vector3{3, 3, 1}));
        for (Transform* t : transforms) t->SetLocalScale({1, 1, 1});
    }
}

// The asynchronous form on plain threads, with the main thread touching
// tracked and untracked transforms while the job runs.
TEST(FacingCameraThreads, TheJobFormCannotRaceTheMainThread) {
    Engine::Console::SetEcho(false);
    Engine::Reset();
    {
        // Declared before the scope that installs it, so it is destroyed after the scope has
        // ended.
        Engine::Entities::ThreadJobExecutor threads(4);
        Engine::Entities::ScopedJobExecutor scope(threads);
        std::vector<Transform*> tracked, untracked;
        Tracked set;
        for (int i = 0; i < 200; ++i) {
            Transform& parent = SceneObject::Create("parent").GetTransform();
            tracked.push_back(&SceneObject::Create("billboard").GetTransform());
            tracked.back()->SetParent(&parent);
            untracked.push_back(&SceneObject::Create("other").GetTransform());
            set.Add(tracked.back()->InstanceId(), FacingCameraData({1, 1, 11, 21}, 0, 10, i % 2 == 0));
        }
        const Host::TrackingMap view(set);
        for (int frame = 0; frame < 30; ++frame) {
            const auto size = static_cast<float>(frame % 12);
            // Each third frame uses the main-thread form, which then meets a job started the frame
            // before and perhaps still running.
            if (frame % 3 == 2) Host::BuildAndRunSetInMainThread(kCamera, view, size);
            else Host::BuildAndRun(kCamera, view, size, frame % 2 == 0);
            for (Transform* t : untracked) t->SetLocalPosition({size, 0, 0});
            // Moving a parent changes the world position of a tracked child, so this write touches
            // the hierarchy the job works on, unlike the unrelated transforms above.
            tracked[static_cast<std::size_t>(frame) % tracked.size()]->Parent()->SetLocalPosition({0, size, 0});
            // The blend from 1 to 11 over sizes 0 to 10 gives x = 1 + size, and from 1 to 21 gives
            // y = 1 + 2 * size; size 4 gives 5 and 9. Size 11 is above the maximum and hides both
            // objects, although object 100 is kept below the minimum and object 17 is not.
            const float expected = size > 10 ? 0 : 1 + size;
            EXPECT_EQ(tracked[17]->LocalScale().x, expected);
            EXPECT_EQ(tracked[100]->LocalScale().y, size > 10 ? 0 : 1 + 2 * size);
        }
        // Must come before the block ends, as the scope and the threads go there and a job still
        // held by the host would outlive them.
        Host::StopAndClear();
    }
    Engine::Reset();
    Engine::Console::SetEcho(true);
}

}  // namespace

namespace {

// Workers on plain threads, so the thread sanitizer sees the job while the
// main thread destroys a billboard and an ancestor of another.
TEST(FacingCameraThreads, TheJobOnWorkersPosesAsTheMainThreadFormWhileBillboardsAndAncestorsGo) {
    Engine::Console::SetEcho(false);
    Engine::Entities::ThreadJobExecutor threads(4);
    Engine::Entities::ScopedJobExecutor scope(threads);
    constexpr int kFrames = 4;
    std::vector<std::vector<std::pair<Vector3, Quaternion>>> survivors;
    for (const Form form : {Form::MainThread, Form::Job}) {
        Engine::Reset();
        const Scene scene;
        for (int frame = 0; frame < kFrames; ++frame) {
            const Host::TrackingMap view(scene.tracked);
            const float size = 4.0f + static_cast<float>(frame);
            // The job may still be running when the objects below are destroyed, which is the
            // overlap this test is after.
            if (form == Form::Job) Host::BuildAndRun(kCamera, view, size, true);
            else Host::BuildAndRunSetInMainThread(kCamera, view, size);
            // Frame f destroys billboard 2f itself and the parent of billboard 2f + 1, so the four
            // frames use up indices 0 to 7. Their ids stay in the tracked set, so later frames
            // also meet ids that no longer resolve.
            Engine::Destroy(&scene.transforms[static_cast<std::size_t>(frame) * 2]->GetSceneObject());
            Engine::Destroy(&scene.transforms[static_cast<std::size_t>(frame) * 2 + 1]->Parent()->GetSceneObject());
            Engine::RunFrame();
        }
        // Completes the last job before the poses are read and before the next form resets the
        // engine.
        Host::StopAndClear();
        std::vector<std::pair<Vector3, Quaternion>> poses;
        // Starts at index 8, since the pointers before it belong to billboards that were destroyed
        // or lost their parent.
        for (std::size_t i = 2 * kFrames; i < scene.transforms.size(); ++i) {
            poses.emplace_back(scene.transforms[i]->LocalScale(), scene.transforms[i]->LocalRotation());
        }
        survivors.push_back(std::move(poses));
    }
    EXPECT_TRUE(SamePoses(survivors[0], survivors[1]));
    Engine::Reset();
    Engine::Console::SetEcho(true);
}

}  // namespace
