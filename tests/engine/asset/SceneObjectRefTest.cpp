/*
 * Checks that an asset handle tied to a scene object copy is released once the copy is gone, and
 * not a second time if its owner released it first. A test makes a copy, loads a handle and gives
 * both to Init; after the copy is destroyed and frames have run, Tick releases the handle. An
 * owner's release reaches the tracker through a hook on the fake asset helper, which passes on the
 * instance id. The tracker is static state shared by all tests, so the fixture clears it before
 * and after each one.
 */
#include "engine/asset/SceneObjectRef.h"

#include "framework/base/SharedObject.h"
#include "framework/reference/ReferencePool.h"
#include "platform/engine/EngineFixture.h"
#include "platform/engine/object/Transform.h"
#include "support/FakeAssetHelper.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace EngineFramework::SceneObjectRefTest {

using ::testing::ElementsAre;
using Framework::Asset::IAssetHandle;
using Framework::Testing::FakeAssetHelper;
using namespace std::chrono_literals;

// Copies of one template, each tracked with a handle of its own.
class SceneObjectRefTest : public EngineTest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        SceneObjectRef::CleanUp();
        Engine::SceneObject& hero = Engine::SceneObject::CreateTemplate("hero");
        // The engine owns the template; the served object only points at it.
        assets.Add("main", "hero", Framework::SharedObject::Make(std::shared_ptr<Engine::SceneObject>(
                                       &hero, [](Engine::SceneObject*) {})));
        // Reports each release that carries an instance id to the tracker. Without it, Tick would
        // not be told that an owner had already released a handle.
        assets.onReleaseWithInstance = &SceneObjectRef::SetManualReleasedHandle;
    }
    void TearDown() override {
        // The tracker forgets its copies before their handles are released and the engine is taken
        // down, so nothing tracked is left over for the next test.
        SceneObjectRef::CleanUp();
        for (const auto& handle : handles) handle->Release();
        EngineFixture::TearDown();
    }

    // Loads a new handle for each copy, so handles[i] belongs to the i-th copy made this way in a
    // test.
    Engine::SceneObject& Copy(const std::string& name, Engine::SceneObject* parent = nullptr) {
        Engine::SceneObject& copy = Engine::SceneObject::Create(name);
        if (parent != nullptr) copy.GetTransform().SetParent(&parent->GetTransform(), false);
        const auto handle = assets.LoadAssetSync<Engine::SceneObject>("main", "hero");
        handles.push_back(handle);
        SceneObjectRef::Init(copy, handle);
        return copy;
    }
    // Frames must run between Destroy and Tick, so that the copies are really gone when Tick looks
    // at them.
    void DestroyAndTick(std::vector<Engine::SceneObject*> copies) {
        for (Engine::SceneObject* copy : copies) Engine::Destroy(copy);
        Frames();
        SceneObjectRef::Tick();
    }

    FakeAssetHelper assets;
    std::vector<IAssetHandle<Engine::SceneObject>> handles;
};

TEST_F(SceneObjectRefTest, AnOwnersReleaseIsNotRepeated) {
    Engine::SceneObject& owned = Copy("owned");
    Engine::SceneObject& other = Copy("other");
    EXPECT_EQ(handles[0]->InstanceId(), owned.InstanceId());
    ASSERT_TRUE(handles[0].AssetObject() != nullptr);

    handles[0]->Release();
    // Init had put the copy's instance id on the handle, and the release sets it back to 0. A test
    // that needs the id must read it earlier.
    EXPECT_EQ(handles[0]->InstanceId(), 0);
    SceneObjectRef::Tick();
    EXPECT_EQ(SceneObjectRef::TrackedCount(), 1u);

    DestroyAndTick({&owned, &other});
    // One release by the owner and one by Tick for "other". Releasing the owned handle again would
    // make three.
    EXPECT_EQ(assets.Releases().size(), 2u);
    EXPECT_EQ(SceneObjectRef::TrackedCount(), 0u);
    EXPECT_EQ(assets.LiveHandles(), 0);
}

TEST_F(SceneObjectRefTest, ReleasesOfTickItselfAreNotTakenForOwnerReleases) {
    Engine::SceneObject& gone = Copy("gone");
    Copy("stays");
    // A release inside Tick reports the instance like any other release;
    // here it also names the copy that stays.
    const std::int32_t staysId = handles[1]->InstanceId();
    // Naming staysId during Tick's own release imitates a report about a copy that is still alive.
    // If Tick took it for an owner's release, it would drop that copy and its handle would never
    // be released.
    assets.onReleaseWithInstance = [staysId](std::int32_t id) {
        SceneObjectRef::SetManualReleasedHandle(id);
        SceneObjectRef::SetManualReleasedHandle(staysId);
    };
    DestroyAndTick({&gone});
    // A second Tick, because an id wrongly kept from the first would only take effect now.
    SceneObjectRef::Tick();
    EXPECT_EQ(SceneObjectRef::TrackedCount(), 1u);
    EXPECT_TRUE(handles[1]->IsReferenced());
}

TEST_F(SceneObjectRefTest, AHandleRecordThatServesAnotherLoadIsNotReleased) {
    // The one free handle record is then the one a release leaves.
    Framework::ReferencePool::RemoveAll<Framework::Testing::FakeAssetHandle>();
    // With the hook off, the tracker is not told of the owner's release and has to notice by
    // itself that the handle is no longer the copy's.
    assets.onReleaseWithInstance = nullptr;
    Engine::SceneObject& copy = Copy("copy");
    handles[0]->Release();
    const auto other = assets.LoadAssetSync<Engine::SceneObject>("main", "hero");
    // The test depends on this: the new load must reuse the very record the copy was tracked with.
    ASSERT_EQ(other.Get(), handles[0].Get());

    DestroyAndTick({&copy});
    EXPECT_EQ(SceneObjectRef::TrackedCount(), 0u);
    EXPECT_TRUE(other->IsReferenced());
    EXPECT_EQ(assets.Releases().size(), 1u);
    // This handle is not in `handles`, so TearDown would not release it.
    other->Release();
}

TEST_F(SceneObjectRefTest, BuffersGrowAtOnceAndShrinkSlowly) {
    std::vector<Engine::SceneObject*> copies;
    for (int i = 0; i < 5; ++i) copies.push_back(&Copy("copy" + std::to_string(i)));
    EXPECT_EQ(SceneObjectRef::BufferLength(), 0u);
    SceneObjectRef::Tick();
    // Five tracked copies make the empty buffer grow straight to 8 on the first Tick.
    EXPECT_EQ(SceneObjectRef::BufferLength(), 8u);

    DestroyAndTick(copies);
    EXPECT_EQ(assets.Releases().size(), 5u);
    EXPECT_EQ(SceneObjectRef::BufferLength(), 8u);

    // Three seconds after the growth, then three after each shrink.
    std::vector<std::size_t> lengths;
    // The steps add up to 2.8 s (still 8), 3.0 s (down to 4), 2.9 s after that shrink (still 4)
    // and 3.1 s (down to 3). It then stays at 3 however long nothing is tracked.
    for (const auto step : {2800ms, 200ms, 2900ms, 200ms, 10000ms, 10000ms}) {
        clock.Advance(step);
        SceneObjectRef::Tick();
        lengths.push_back(SceneObjectRef::BufferLength());
    }
    EXPECT_THAT(lengths, ElementsAre(8u, 4u, 4u, 3u, 3u, 3u));
}

TEST_F(SceneObjectRefTest, AnInactiveCopyIsWokenOnceInPlace) {
    Engine::SceneObject& parent = Engine::SceneObject::Create("parent");
    parent.GetTransform().SetPosition({10.0f, 0.0f, 0.0f});
    parent.SetActive(false);
    Engine::SceneObject& copy = Engine::SceneObject::Create("copy");
    copy.SetActive(false);
    copy.AddComponent<EngineTest::Probe>();
    copy.GetTransform().SetParent(&parent.GetTransform(), false);
    copy.GetTransform().SetLocalPosition({1.0f, 2.0f, 3.0f});
    const auto handle = assets.LoadAssetSync<Engine::SceneObject>("main", "hero");
    handles.push_back(handle);

    SceneObjectRef::Init(copy, handle);
    // The copy and its parent are both inactive, so adding the Probe woke nothing and these
    // entries come from Init. It has to get round the inactive parent for a moment, yet leave the
    // parent, the position (10 + 1 = 11 on x) and both active flags as they were.
    EXPECT_THAT(log, ElementsAre("copy.Awake", "copy.OnEnable", "copy.OnDisable"));
    EXPECT_EQ(copy.GetTransform().Parent(), &parent.GetTransform());
    EngineTest::ExpectNear(copy.GetTransform().Position(), {11.0f, 2.0f, 3.0f});
    EXPECT_FALSE(copy.ActiveSelf());
    EXPECT_FALSE(parent.ActiveSelf());

    log.clear();
    Engine::SceneObject& active = Engine::SceneObject::Create("active");
    active.AddComponent<EngineTest::Probe>();
    // Clears what adding a component to an active object logged, so an entry after this point
    // could only come from Init.
    log.clear();
    const auto second = assets.LoadAssetSync<Engine::SceneObject>("main", "hero");
    handles.push_back(second);
    SceneObjectRef::Init(active, second);
    EXPECT_TRUE(log.empty());
}

TEST_F(SceneObjectRefTest, AThrowingReleaseLeavesTheRestTracked) {
    Engine::SceneObject& first = Copy("first");
    Copy("second");
    Engine::SceneObject& failing = Copy("failing");
    Copy("fourth");
    const std::int32_t secondId = handles[1]->InstanceId();
    const std::int32_t fourthId = handles[3]->InstanceId();
    // Only the next release fails, so a later Tick can succeed with the same handle.
    dynamic_cast<Framework::Testing::FakeAssetHandle*>(handles[2].Get())->FailNextRelease();

    Engine::Destroy(&first);
    Engine::Destroy(&failing);
    Frames();
    EXPECT_THROW(SceneObjectRef::Tick(), std::runtime_error);
    // "first" is released and gone. "failing" stays tracked beside the two live copies, so its
    // handle is not lost with the exception.
    EXPECT_EQ(SceneObjectRef::TrackedCount(), 3u);
    EXPECT_EQ(assets.Releases().size(), 1u);

    // The retry releases "failing", which makes two releases in all and leaves the two live
    // copies.
    SceneObjectRef::Tick();
    EXPECT_EQ(SceneObjectRef::TrackedCount(), 2u);
    EXPECT_EQ(assets.Releases().size(), 2u);
    EXPECT_TRUE(handles[1]->IsReferenced());
    EXPECT_TRUE(handles[3]->IsReferenced());
    // Unchanged ids show that the interrupted Tick did not mix up or release the entries of the
    // live copies around the failing one.
    EXPECT_EQ(handles[1]->InstanceId(), secondId);
    EXPECT_EQ(handles[3]->InstanceId(), fourthId);
}

}  // namespace EngineFramework::SceneObjectRefTest
