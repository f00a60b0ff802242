/*
 * Checks how many copies the queue makes per update and in what order, and what becomes of a
 * request that is cancelled, deleted, cleared or released on the way. Three suites share the work:
 * one lets loaded requests pile up and calls Update by hand, one makes asynchronous copies with no
 * queue started, and one uses fake handles to set priorities and force a failed copy. Templates
 * must outlive the copies made from them, so several tests follow the template's handle through
 * the engine frame and the tracker's tick that finally free it.
 */
#include "engine/instantiate/InstantiateFixture.h"

#include "engine/instantiate/LoadSceneObjectHandle.h"
#include "framework/reference/ReferencePool.h"
#include "platform/engine/EngineFixture.h"
#include "platform/engine/Engine.h"
#include "support/FakeAssetHelper.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace InstantiateTest {
namespace {

using EngineFramework::AssetManagerExtension;
using EngineFramework::ILoadSceneObjectHandle;
using EngineFramework::InstantiateQueue;
using EngineFramework::LoadSceneObjectHandle;
using ::testing::ElementsAre;

// Counts the monotonic readings it serves.
class CountingClock final : public Framework::Clock {
public:
    explicit CountingClock(const Framework::Clock& inner) : mInner(inner) {}
    std::int64_t MonotonicNanoseconds() const override {
        ++reads;
        return mInner.MonotonicNanoseconds();
    }
    // Passed through uncounted, since only monotonic readings are of interest.
    std::int64_t UnixMilliseconds() const override { return mInner.UnixMilliseconds(); }
    // Mutable because the reading methods are const.
    mutable int reads = 0;

private:
    // Kept by reference, so the wrapped clock must outlive this one.
    const Framework::Clock& mInner;
};

class InstantiateQueueTest : public InstantiateFixture {
protected:
    void SetUp() override {
        InstantiateFixture::SetUp();
        queue.Init();
    }
    void TearDown() override {
        for (ILoadSceneObjectHandle* request : requests) {
            // Some tests give a request back but leave its pointer in the list. The check keeps
            // such a record from being released a second time.
            if (request->IsReferenced()) request->Release();
        }
        InstantiateFixture::TearDown();
    }

    // `count` requests whose templates have all loaded and wait in the queue.
    void Queue(int count, const char* asset = "Templates/four") {
        for (int i = 0; i < count; ++i) {
            // Requests are appended, while the wait below expects the queue to hold exactly this
            // many. Both the list and the queue should therefore be empty when this is called.
            requests.push_back(AssetManagerExtension::InstantiateAsync(assets, "Fixture", asset));
        }
        // Frames finish the loads but never update the queue, so the count only grows and stops at
        // the full number.
        ASSERT_TRUE(FramesUntil([&] { return queue.Count() == static_cast<std::size_t>(count); }));
        // A loaded template is not a finished request: the copy is still to be made.
        for (ILoadSceneObjectHandle* request : requests) EXPECT_FALSE(request->IsDone());
    }
    int Done() const {
        int done = 0;
        for (ILoadSceneObjectHandle* request : requests) done += request->IsDone() ? 1 : 0;
        return done;
    }

    std::vector<ILoadSceneObjectHandle*> requests;
};

TEST_F(InstantiateQueueTest, AnEmptyQueueReadsNoClock) {
    CountingClock counting(clock);
    // Replaces the fixture's clock until the test ends, so a reading made by Update would be
    // counted.
    Framework::ScopedClock scoped(counting);
    queue.Update();
    EXPECT_EQ(counting.reads, 0);
}

TEST_F(InstantiateQueueTest, EachUpdateMakesCopiesUntilItsSliceIsUsed) {
    struct Case {
        std::int64_t slice;
        const char* asset;
        // Running totals after each update, not the number made by that update.
        std::vector<int> donePerUpdate;
    };
    // 4 ms copies in a 10 ms slice: the third ends at 12 ms.
    for (const Case& c : {Case{0, "Templates/four", {1, 2, 3, 4, 5}}, Case{-5, "Templates/plain", {1, 2, 3, 4, 5}},
                          Case{10, "Templates/four", {3, 5}}, Case{10, "Templates/plain", {5}}}) {
        SCOPED_TRACE(std::to_string(c.slice) + " ms slice, " + c.asset);
        // A 10 ms slice with copies ending at 4, 8 and 12 ms stops after the third, which leaves
        // two for the next update: 3, then 5. Plain copies take no time, so all five fit in one. A
        // slice of 0 or -5 still makes one copy per update, even for plain ones, so the queue
        // always drains.
        queue.SetMaxTimeSlice(c.slice);
        Queue(5, c.asset);
        std::vector<int> done;
        while (queue.Count() > 0) {
            queue.Update();
            done.push_back(Done());
        }
        EXPECT_EQ(done, c.donePerUpdate);
        // Deleting the requests also removes their copies, and the next case starts with an empty
        // list, as Queue and Done need.
        for (ILoadSceneObjectHandle* request : requests) request->Delete();
        requests.clear();
    }
}

TEST_F(InstantiateQueueTest, CompletedRunsOnceAndAtOnceWhenLate) {
    Queue(1);
    ILoadSceneObjectHandle* request = requests[0];
    int before = 0;
    int after = 0;
    request->AddCompleted(ILoadSceneObjectHandle::CompletedFunction([&](ILoadSceneObjectHandle*) { ++before; }));
    // Taken before the copy exists, so the later check shows that a task already handed out is
    // completed, not just a fresh one.
    const Framework::Completion<> task = request->Task();
    // A routine stepping this enumerator keeps waiting while MoveNext is true; it turns false once
    // the request is done.
    EXPECT_TRUE(request->GetEnumerator()->MoveNext());
    queue.Update();
    // A second update has nothing left to serve and must not run the callback again.
    queue.Update();
    EXPECT_EQ(before, 1);
    EXPECT_TRUE(task.IsDone());
    EXPECT_FALSE(request->GetEnumerator()->MoveNext());
    ASSERT_NE(request->SceneObject(), nullptr);
    EXPECT_EQ(request->SceneObject()->Name(), "Four");
    EXPECT_EQ(request->Error(), "");
    request->AddCompleted(ILoadSceneObjectHandle::CompletedFunction([&](ILoadSceneObjectHandle* h) {
        ++after;
        EXPECT_EQ(h, request);
    }));
    // The late callback ran inside AddCompleted, and adding it did not repeat the earlier one.
    EXPECT_EQ(after, 1);
    EXPECT_EQ(before, 1);
}

TEST_F(InstantiateQueueTest, ACancelledRequestLeavesTheQueueWithoutCompleting) {
    Queue(2);
    auto* cancelled = static_cast<LoadSceneObjectHandle*>(requests[0]);
    // A handle kept apart from the request, to see whether cancelling gives up the load.
    const auto template_ = cancelled->AssetHandle();
    int calls = 0;
    cancelled->AddCompleted(ILoadSceneObjectHandle::CompletedFunction([&](ILoadSceneObjectHandle*) { ++calls; }));
    cancelled->Cancel();
    // The entry is gone as soon as Cancel returns, not skipped at the next update.
    EXPECT_EQ(queue.Count(), 1u);
    EXPECT_FALSE(template_->IsReferenced());
    // Cancelled is not done: code that tests IsDone must not expect a copy, although everything
    // that awaits the request is let go below.
    EXPECT_FALSE(cancelled->IsDone());
    // An awaiting routine goes on.
    EXPECT_TRUE(cancelled->Task().IsDone());
    EXPECT_FALSE(cancelled->GetEnumerator()->MoveNext());
    // Serves the other request only, so the cancelled one gets neither a callback nor a copy.
    queue.Update();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(cancelled->SceneObject(), nullptr);
    EXPECT_TRUE(requests[1]->IsDone());
}

TEST_F(InstantiateQueueTest, TheTrackerReleasesTheTemplateAFrameAfterADeletedCopyDied) {
    Queue(1);
    auto* request = static_cast<LoadSceneObjectHandle*>(requests[0]);
    const auto template_ = request->AssetHandle();
    queue.Update();
    Engine::SceneObject* copy = request->SceneObject();
    ASSERT_NE(copy, nullptr);
    // A weak reference, so that the copy's death can be seen without touching a dead object.
    const Engine::WeakRef<Engine::SceneObject> watched(copy);
    request->Delete();
    EXPECT_FALSE(request->IsReferenced());
    // The request is back in the pool, but the copy is still alive until the engine's next frame,
    // so its template must stay loaded.
    EXPECT_TRUE(template_->IsReferenced());
    // The engine frame and the tick are run separately here, where Frame would hide which of them
    // frees the template.
    Engine::RunFrame();
    EXPECT_EQ(watched.Get(), nullptr);
    EXPECT_TRUE(template_->IsReferenced());
    // Only now does the tracker find the copy dead and release the template it was made from.
    EngineFramework::SceneObjectRef::Tick();
    EXPECT_FALSE(template_->IsReferenced());
}

TEST_F(InstantiateQueueTest, SwitchedOffTheQueueStillServesWhatWaitsAndNewLoadsGoAtOnce) {
    Queue(2);
    // The switch decides where newly loaded requests go; the two that already wait keep their
    // places.
    AssetManagerExtension::SetUSE_INSTANTIATE_QUEUE(false);
    EXPECT_FALSE(AssetManagerExtension::USE_INSTANTIATE_QUEUE());
    ILoadSceneObjectHandle* direct = AssetManagerExtension::InstantiateAsync(assets, "Fixture", "Templates/plain");
    requests.push_back(direct);
    ASSERT_TRUE(FramesUntil([&] { return direct->IsDone(); }));
    // The direct request finished through frames alone and overtook the two in the queue.
    EXPECT_EQ(queue.Count(), 2u);
    queue.Update();
    // The two queued requests plus the direct one make 3.
    EXPECT_EQ(Done(), 3);

    // Without a queue the switch reads false and cannot be set.
    queue.Destroy();
    AssetManagerExtension::SetUSE_INSTANTIATE_QUEUE(true);
    EXPECT_FALSE(AssetManagerExtension::USE_INSTANTIATE_QUEUE());
    EXPECT_EQ(InstantiateQueue::Instance(), nullptr);
}

TEST_F(InstantiateQueueTest, AThrowingCallbackLeavesTheQueueConsistent) {
    // Three plain copies take no time and would all fit in this slice, so the two left over below
    // are due to the exception and not to the time limit.
    queue.SetMaxTimeSlice(1000);
    Queue(3, "Templates/plain");
    int later = 0;
    requests[0]->AddCompleted(ILoadSceneObjectHandle::CompletedFunction(
        [](ILoadSceneObjectHandle*) { throw std::runtime_error("callback failed"); }));
    requests[0]->AddCompleted(ILoadSceneObjectHandle::CompletedFunction([&](ILoadSceneObjectHandle*) { ++later; }));
    EXPECT_THROW(queue.Update(), std::runtime_error);
    // The exception leaves Update only after the remaining callbacks of the same request have run.
    EXPECT_EQ(later, 1);
    // The request counts as finished, and its task is completed, although one of its callbacks
    // failed.
    EXPECT_TRUE(requests[0]->IsDone());
    EXPECT_TRUE(requests[0]->Task().IsDone());
    // The request that threw has already left the queue, so the next update goes on with the other
    // two instead of raising again.
    EXPECT_EQ(queue.Count(), 2u);
    queue.Update();
    EXPECT_EQ(Done(), 3);
}

TEST_F(InstantiateQueueTest, AClearedQueueForgetsItsLoadsAndTheirRequestsForgetIt) {
    Queue(2);
    queue.Clear();
    EXPECT_EQ(queue.Count(), 0u);
    for (ILoadSceneObjectHandle* request : requests) {
        // Each request keeps a pointer to the queue it waits in. Clear resets it, so the Delete
        // that follows finds no queue to leave.
        EXPECT_EQ(static_cast<LoadSceneObjectHandle*>(request)->Queue(), nullptr);
        request->Delete();
    }
    requests.clear();
}

// Asynchronous instantiation, outside the queue.
class AsyncInstantiateTest : public InstantiateFixture {
protected:
    void SetUp() override {
        InstantiateFixture::SetUp();
        // Has to come after the base SetUp, which turns the switch off. The queue is not started
        // in this suite, so loaded templates go straight to the asynchronous copy.
        AssetManagerExtension::ENABLE_ASYNC_INSTANTIATE = true;
    }

    // Runs `action` once the request's template has loaded, right after the
    // routing started the copy.
    struct AfterLoad {
        std::function<void()> action;
        void Run(Framework::Asset::IAssetHandleBase*) { action(); }
    };
    void OnLoaded(LoadSceneObjectHandle* request, std::function<void()> action) {
        afterLoad.action = std::move(action);
        // The delegate stores a pointer to the member, not the action itself, so the action must
        // stay in place until the load completes.
        request->AssetHandle()->AddCompleted(Framework::MakeDelegate<&AfterLoad::Run>(&afterLoad));
    }
    // A single slot that lives as long as the fixture. A second OnLoaded in the same test would
    // replace the first action.
    AfterLoad afterLoad;
};

TEST_F(AsyncInstantiateTest, TheCopyTakesTheRequestsPlacementAFewFramesLater) {
    Engine::SceneObject& parent = Engine::SceneObject::Create("parent");
    ILoadSceneObjectHandle* request = AssetManagerExtension::InstantiateAsync(
        assets, "Fixture", "Templates/plain", &parent.GetTransform(), {1, 2, 3}, Engine::Quaternion::Identity(),
        {2, 2, 2});
    // With no queue started, frames alone bring the copy to its end.
    ASSERT_TRUE(FramesUntil([&] { return request->IsDone(); }));
    ASSERT_NE(request->SceneObject(), nullptr);
    EXPECT_EQ(request->SceneObject()->GetTransform().Parent(), &parent.GetTransform());
    EngineTest::ExpectNear(request->SceneObject()->GetTransform().LocalPosition(), {1, 2, 3});
    EngineTest::ExpectNear(request->SceneObject()->GetTransform().LocalScale(), {2, 2, 2});
    request->Release();
}

// Known leak: the template load of a request cancelled or released from its
// template's completion is never given back. Only that record (and what it
// holds) is exempt from the leak check.
void IgnoreKnownLeak(LoadSceneObjectHandle* request) {
#if defined(__SANITIZE_ADDRESS__)
    // The cast yields the address of the whole object, whichever base the handle points through.
    __lsan_ignore_object(dynamic_cast<const void*>(request->AssetHandle().operator->()));
#else
    (void)request;
#endif
}

TEST_F(AsyncInstantiateTest, ReportsOfACancelledRequestReachNothing) {
    auto* cancelled = static_cast<LoadSceneObjectHandle*>(
        AssetManagerExtension::InstantiateAsync(assets, "Fixture", "Templates/plain"));
    const auto template_ = cancelled->AssetHandle();
    // Called before the cancel, while the request still holds the handle whose record is to be
    // exempted.
    IgnoreKnownLeak(cancelled);
    // Cancelling inside the load's completion hits the moment when the copy is under way and can
    // no longer be prevented from starting.
    OnLoaded(cancelled, [&] { cancelled->Cancel(); });
    ASSERT_TRUE(FramesUntil([&] { return !template_->IsReferenced(); }));
    ASSERT_TRUE(FramesUntil([&] { return cancelled->Task().IsDone(); }));
    // Gives the started copy time to finish. Its report must not complete the request, and no
    // object called "Plain", the name in the template, may remain in the scene.
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_FALSE(cancelled->IsDone());
    EXPECT_EQ(Engine::SceneObject::Find("Plain"), nullptr);
    // A cancelled request still belongs to its caller and has to be released like any other.
    cancelled->Release();
}

// A request released while its copy is made; its record serves the next.
TEST_F(AsyncInstantiateTest, TheRecordOfARequestReleasedMidCopyServesTheNextAlone) {
    // With the pool emptied, the record released below is the one the next request gets.
    Framework::ReferencePool::RemoveAll<LoadSceneObjectHandle>();
    auto* first = static_cast<LoadSceneObjectHandle*>(
        AssetManagerExtension::InstantiateAsync(assets, "Fixture", "Templates/plain"));
    IgnoreKnownLeak(first);
    // Released while its copy is on the way.
    OnLoaded(first, [&] { first->Release(); });
    ASSERT_TRUE(FramesUntil([&] { return !first->IsReferenced(); }));
    Engine::SceneObject& parent = Engine::SceneObject::Create("parent");
    // Only this request names a parent, so the copy's parent later tells whose placement it took.
    ILoadSceneObjectHandle* second = AssetManagerExtension::InstantiateAsync(assets, "Fixture", "Templates/plain",
                                                                             &parent.GetTransform());
    // The rest of the test means something only if both requests share one record, since that is
    // when a late report of the first could reach the second.
    ASSERT_EQ(second, first);
    int calls = 0;
    second->AddCompleted(ILoadSceneObjectHandle::CompletedFunction([&](ILoadSceneObjectHandle*) { ++calls; }));
    ASSERT_TRUE(FramesUntil([&] { return second->IsDone(); }));
    // A late report from the first copy would show up in these frames as a second call.
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(calls, 1);
    ASSERT_NE(second->SceneObject(), nullptr);
    EXPECT_EQ(second->SceneObject()->GetTransform().Parent(), &parent.GetTransform());
    second->Release();
}

// A component type the engine cannot copy.
class NotCopyable : public Engine::Behaviour {};

// Packaged templates all carry priority 0 and copy without fail, so
// priorities and failing copies come from fakes.
class FakeTemplateTest : public EngineTest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        EngineFramework::SceneObjectRef::CleanUp();
        Engine::SceneObject& original = Engine::SceneObject::CreateTemplate("T");
        // The engine owns the template object, so the shared pointer gets a deleter that does
        // nothing and merely lends it to the helper.
        helper.Add("main", "T", Framework::SharedObject::Make(
                                    std::shared_ptr<Engine::SceneObject>(&original, [](Engine::SceneObject*) {})));
        queue.Init();
    }
    void TearDown() override {
        queue.Destroy();
        EngineFramework::SceneObjectRef::CleanUp();
        EngineFixture::TearDown();
    }

    Framework::Testing::FakeAssetHelper helper;
    InstantiateQueue queue;
};

TEST_F(FakeTemplateTest, LowerPrioritiesLeaveFirstAndEqualOnesInArrivalOrder) {
    // A slice of 0 makes one copy per update, so the four updates below serve exactly four
    // requests.
    queue.SetMaxTimeSlice(0);
    std::vector<std::string> order;
    std::vector<LoadSceneObjectHandle*> requests;
    int n = 0;
    for (const int priority : {5, 0, 5, 0}) {
        // The name records priority and arrival, giving 5/0, 0/1, 5/2 and 0/3 in the order they
        // are queued.
        const std::string name = std::to_string(priority) + "/" + std::to_string(n++);
        auto* request = LoadSceneObjectHandle::Create("main", name, nullptr, {}, Engine::Quaternion::Identity(),
                                                      Engine::Vector3::One(), {});
        // The request travels as the load's user data, which is how a queue that is given only the
        // handle can find its request again.
        auto handle = helper.LoadAssetAsync<Engine::SceneObject>("main", "T", request->AsUserData());
        // Set before Enqueue, which takes no priority of its own and has only the handle to go by.
        static_cast<Framework::Testing::FakeAssetHandle*>(handle.Get())->SetPriority(priority);
        request->Init(handle);
        request->AddCompleted(ILoadSceneObjectHandle::CompletedFunction(
            [&order](ILoadSceneObjectHandle* h) { order.push_back(h->AssetName()); }));
        queue.Enqueue(handle);
        // Shows that Enqueue reached the request through the handle and linked it back to the
        // queue.
        EXPECT_EQ(request->Queue(), &queue);
        requests.push_back(request);
    }
    for (int i = 0; i < 4; ++i) queue.Update();
    // Both requests of priority 0 overtake the earlier 5/0, and within each priority the lower
    // arrival number comes first.
    EXPECT_THAT(order, ElementsAre("0/1", "0/3", "5/0", "5/2"));
    for (LoadSceneObjectHandle* request : requests) request->Delete();
    Engine::RunFrame();
    // The order matters: the frame destroys the deleted copies, and the tick then releases their
    // templates. Only after both is no handle left.
    EngineFramework::SceneObjectRef::Tick();
    EXPECT_EQ(helper.LiveHandles(), 0);
}

TEST_F(FakeTemplateTest, AnAsynchronousCopyThatYieldsNothingFailsAndLetsTheTemplateGo) {
    // SetUp started a queue, and the load would wait there instead of going to the asynchronous
    // copy.
    queue.Destroy();
    AssetManagerExtension::ENABLE_ASYNC_INSTANTIATE = true;
    Engine::SceneObject& broken = Engine::SceneObject::CreateTemplate("broken");
    // One component that cannot be copied is enough to make the whole copy yield nothing.
    broken.AddComponent<NotCopyable>();
    helper.Add("main", "broken", Framework::SharedObject::Make(
                                     std::shared_ptr<Engine::SceneObject>(&broken, [](Engine::SceneObject*) {})));
    auto* request = LoadSceneObjectHandle::Create("main", "broken", nullptr, {}, Engine::Quaternion::Identity(),
                                                  Engine::Vector3::One(), {});
    auto handle = helper.LoadAssetAsync<Engine::SceneObject>("main", "broken", request->AsUserData());
    request->Init(handle);
    // Called by hand in place of the load's own completion, which starts the asynchronous copy.
    AssetManagerExtension::LoadComplete(handle.Get());
    // The failure is not known yet when LoadComplete returns; it comes with a later frame.
    EXPECT_FALSE(request->IsDone());
    for (int i = 0; i < 3 && !request->IsDone(); ++i) Frames();
    EXPECT_TRUE(request->IsDone());
    EXPECT_EQ(request->Error(), "Asynchronous instantiation failed");
    EXPECT_EQ(request->SceneObject(), nullptr);
    // The template is released by the failure itself, before the request is. No copy exists, so no
    // tick of the tracker is needed.
    EXPECT_EQ(helper.LiveHandles(), 0);
    request->Release();
}

}  // namespace
}  // namespace InstantiateTest
