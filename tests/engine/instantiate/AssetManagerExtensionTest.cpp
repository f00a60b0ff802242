/*
 * Drives the instantiate calls of AssetManagerExtension against a packaged fixture and checks
 * where a copy lands, when its caller hears of it and who gives the request back. The package is
 * built before the queue starts, and the frame helper leaves the queue alone, so a loaded handle
 * request without the synchronous flag waits until a test calls Update. Calls that return a handle
 * report failure through it, the callback form passes null, and the direct form raises. Requests
 * are pooled records, which is why the tests watch IsReferenced and the pool's counts as well as
 * the results.
 */
#include "engine/instantiate/InstantiateFixture.h"

#include "engine/instantiate/LoadSceneObjectHandle.h"
#include "framework/base/Exceptions.h"
#include "platform/engine/EngineFixture.h"
#include "support/Throws.h"

#include <gtest/gtest.h>

#include <vector>

namespace InstantiateTest {
namespace {

using EngineFramework::AssetManagerExtension;
using EngineFramework::ILoadSceneObjectHandle;
using EngineFramework::LoadSceneObjectHandle;
using Framework::Testing::MessageOf;

class AssetManagerExtensionTest : public InstantiateFixture {
protected:
    void SetUp() override {
        InstantiateFixture::SetUp();
        // The base fixture only constructs the queue. Init has to run before a request is made, or
        // there is no active queue for its load to wait in.
        queue.Init();
    }
};

TEST_F(AssetManagerExtensionTest, ARequestForAnAssetNoPackageHoldsFailsAtOnceAndStaysWithItsOwner) {
    // This overload gets no package name and has to find one from the asset. When none holds it,
    // the request is already done on return, before any frame has run.
    ILoadSceneObjectHandle* request = AssetManagerExtension::InstantiateAsync(assets, "Nowhere/ghost");
    EXPECT_TRUE(request->IsDone());
    EXPECT_EQ(request->SceneObject(), nullptr);
    EXPECT_EQ(request->Error(),
              "[AssetManagerExtension]InstantiateAsync: assetName = Nowhere/ghost has null package name.");
    int calls = 0;
    request->AddCompleted(ILoadSceneObjectHandle::CompletedFunction([&](ILoadSceneObjectHandle*) { ++calls; }));
    // The request was finished before the callback was added, so AddCompleted itself ran it.
    EXPECT_EQ(calls, 1);
    // Being done does not return the record to the pool. That is left to the caller's Release.
    EXPECT_TRUE(request->IsReferenced());
    request->Release();
    EXPECT_FALSE(request->IsReferenced());
}

TEST_F(AssetManagerExtensionTest, SynchronousCopiesTakeWorldPlacementAndRequestsLocalPlacement) {
    Engine::SceneObject& parent = Engine::SceneObject::Create("parent");
    // Moving the parent to x = 10 tells the two readings of the same argument apart: x = 1 ends at
    // 1 in world space when read as world, at 11 when read as local.
    parent.GetTransform().SetPosition({10, 0, 0});
    Engine::SceneObject* sync = AssetManagerExtension::Instantiate(assets, "Fixture", "Templates/plain",
                                                                   &parent.GetTransform(), {1, 0, 0},
                                                                   Engine::Quaternion::Identity());
    ASSERT_NE(sync, nullptr);
    EXPECT_EQ(sync->GetTransform().Parent(), &parent.GetTransform());
    // The parent's offset is not added, so the copy's local x has to be -9.
    EngineTest::ExpectNear(sync->GetTransform().Position(), {1, 0, 0});

    ILoadSceneObjectHandle* request = AssetManagerExtension::InstantiateAsync(
        assets, "Fixture", "Templates/plain", &parent.GetTransform(), {1, 0, 0}, Engine::Quaternion::Identity(),
        Engine::Vector3::One(), {}, true);
    ASSERT_TRUE(FramesUntil([&] { return request->IsDone(); }));
    // The last argument asks for a synchronous copy, so the load never left anything in the queue
    // although one is active.
    EXPECT_EQ(queue.Count(), 0u);
    ASSERT_NE(request->SceneObject(), nullptr);
    EngineTest::ExpectNear(request->SceneObject()->GetTransform().LocalPosition(), {1, 0, 0});
    // Parent 10 plus local 1 gives 11.
    EngineTest::ExpectNear(request->SceneObject()->GetTransform().Position(), {11, 0, 0});
    request->Release();
}

TEST_F(AssetManagerExtensionTest, ASynchronousRequestBypassesTheActiveQueue) {
    ILoadSceneObjectHandle* queued = AssetManagerExtension::InstantiateAsync(assets, "Fixture", "Templates/plain");
    ILoadSceneObjectHandle* sync = AssetManagerExtension::InstantiateAsync(
        assets, "Fixture", "Templates/plain", nullptr, {}, Engine::Quaternion::Identity(), Engine::Vector3::One(), {},
        true);
    EXPECT_TRUE(sync->SyncInstantiate());
    // Both conditions are needed: the synchronous request must be finished, and the other template
    // must have loaded too, so that its request is known to be waiting for the queue rather than
    // for its load.
    ASSERT_TRUE(FramesUntil([&] { return sync->IsDone() && queue.Count() == 1; }));
    EXPECT_NE(sync->SceneObject(), nullptr);
    EXPECT_FALSE(queued->IsDone());
    queue.Update();
    EXPECT_TRUE(queued->IsDone());
    // Both requests own a copy by now, and Delete destroys it along with giving back the request.
    for (ILoadSceneObjectHandle* request : {queued, sync}) request->Delete();
}

TEST_F(AssetManagerExtensionTest, FailedLoadsReachEachFormOnceAndLetTheTemplateGo) {
    std::vector<Engine::SceneObject*> calls;
    AssetManagerExtension::InstantiateAsync(assets, "Fixture", "Templates/none",
                                            [&](Engine::SceneObject* copy) { calls.push_back(copy); });
    ASSERT_TRUE(FramesUntil([&] { return !calls.empty(); }));
    // Further frames would bring out a second call; the list must still hold exactly one null.
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(calls, std::vector<Engine::SceneObject*>{nullptr});

    struct Case {
        const char* asset;
        // An empty string stands for "some message, whatever its wording"; otherwise the text must
        // match exactly.
        std::string error;
    };
    // The package library itself refuses an asset of another type.
    for (const Case& c : {Case{"Templates/none", ""},
                          Case{"Text/hello", "The asset Text/hello is not a Engine.SceneObject."}}) {
        SCOPED_TRACE(c.asset);
        auto* request = static_cast<LoadSceneObjectHandle*>(
            AssetManagerExtension::InstantiateAsync(assets, "Fixture", c.asset));
        // Taken while the request still holds its load, so the test can see afterwards whether
        // that load was given up.
        const auto template_ = request->AssetHandle();
        int completed = 0;
        request->AddCompleted(ILoadSceneObjectHandle::CompletedFunction([&](ILoadSceneObjectHandle*) { ++completed; }));
        // A failed load may reach the queue or finish its request directly. The wait accepts
        // either, and the Update that follows does no harm on an empty queue.
        ASSERT_TRUE(FramesUntil([&] { return queue.Count() > 0 || request->IsDone(); }));
        queue.Update();
        EXPECT_TRUE(request->IsDone());
        EXPECT_EQ(completed, 1);
        EXPECT_EQ(request->SceneObject(), nullptr);
        if (c.error.empty()) EXPECT_NE(request->Error(), "");
        else EXPECT_EQ(request->Error(), c.error);
        // Failure gives back the template load by itself, while the request stays referenced until
        // its owner deletes it.
        EXPECT_FALSE(template_->IsReferenced());
        // A later Delete reaches the request, not a reused record.
        EXPECT_TRUE(request->IsReferenced());
        request->Delete();
        EXPECT_FALSE(request->IsReferenced());
    }

    // The direct form has no handle to carry an error, so it raises. The two checks rule out both
    // a call that returned normally and an exception without text.
    const std::string message = MessageOf([&] { AssetManagerExtension::Instantiate(assets, "Fixture", "Templates/none"); });
    EXPECT_NE(message, "no exception");
    EXPECT_NE(message, "");
    EXPECT_EQ(MessageOf([&] { AssetManagerExtension::Instantiate(assets, "Fixture", "Text/hello"); }),
              "The asset Text/hello is not a Engine.SceneObject.");
}

TEST_F(AssetManagerExtensionTest, TheCallbackFormCopiesInTheLoadsCompletionAndTracksTheCopy) {
    Engine::SceneObject& parent = Engine::SceneObject::Create("parent");
    parent.GetTransform().SetPosition({10, 0, 0});
    // Held weakly because the test destroys the copy below and must not keep it in use.
    Engine::WeakRef<Engine::SceneObject> copy;
    int calls = 0;
    // With the parent at x = 10, the expected world x of 1 shows that this form places copies in
    // world space, like the direct form and unlike the handle form.
    AssetManagerExtension::InstantiateAsync(assets, "Templates/plain", &parent.GetTransform(), {1, 0, 0},
                                            Engine::Quaternion::Identity(), [&](Engine::SceneObject* made) {
                                                copy = made;
                                                ++calls;
                                            });
    ASSERT_TRUE(FramesUntil([&] { return calls > 0; }));
    // The queue is active, yet this form made its copy without passing through it.
    EXPECT_EQ(queue.Count(), 0u);
    ASSERT_NE(copy.Get(), nullptr);
    EngineTest::ExpectNear(copy->GetTransform().Position(), {1, 0, 0});
    EXPECT_EQ(EngineFramework::SceneObjectRef::TrackedCount(), 1u);
    Engine::Destroy(copy.Get());
    // One frame is enough because the engine runs first and removes the copy, and the tracker's
    // Tick then drops its entry.
    Frame();
    EXPECT_EQ(EngineFramework::SceneObjectRef::TrackedCount(), 0u);
}

TEST_F(AssetManagerExtensionTest, ARequestTakenFromThePoolGoesBackWhenTheAssetManagerRaises) {
    // Emptying the pool first makes the count below depend on this test's two calls alone.
    Framework::ReferencePool::RemoveAll<LoadSceneObjectHandle>();
    EXPECT_NE(MessageOf<std::exception>(
                  [&] { AssetManagerExtension::InstantiateAsync(assets, "NoSuchPackage", "Templates/plain"); }),
              "no exception");
    ILoadSceneObjectHandle* next = AssetManagerExtension::InstantiateAsync(assets, "Nowhere/ghost");
    // The record the failed call took is free again, so it serves this one.
    for (const auto* pool : Framework::ReferencePool::Pools()) {
        // Types are compared by address, which picks out the pool of this one record type. A count
        // of 2 there would mean the failed call had kept its record.
        if (&pool->ReferenceType() == &Framework::TypeOf<LoadSceneObjectHandle>()) {
            EXPECT_EQ(pool->UsingReferenceCount(), 1);
        }
    }
    next->Release();
}

}  // namespace
}  // namespace InstantiateTest
