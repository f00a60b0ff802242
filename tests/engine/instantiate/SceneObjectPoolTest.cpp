/*
 * Fills named pools with copies of packaged templates and checks their progress reports, the pace
 * of copying and how long pools live. Each pool has a loader, a component on a scene object of its
 * own, which loads the template and makes the copies under itself within a time slice per frame.
 * Some tests go through CreateSceneObjectPool, and others drive a loader alone to see its limits
 * and failures. The queue is not started here, so frames alone move the work on.
 */
#include "engine/instantiate/InstantiateFixture.h"

#include "engine/pool/ObjectPoolManagerExtension.h"
#include "engine/pool/SceneObjectLoader.h"
#include "platform/engine/scene/Scenes.h"
#include "support/Throws.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <vector>

namespace InstantiateTest {
namespace {

using EngineFramework::ObjectPoolManagerExtension;
using EngineFramework::PoolInfo;
using EngineFramework::SceneObjectLoader;
using Framework::ObjectPool::IObjectPoolManager;
using ::testing::ElementsAre;
using SceneObjectRef = Engine::WeakRef<Engine::SceneObject>;

class SceneObjectPoolTest : public InstantiateFixture {
protected:
    void SetUp() override {
        InstantiateFixture::SetUp();
        pools = Framework::FrameworkManager::CreateManager<IObjectPoolManager>();
    }
    void TearDown() override {
        // Pools and loaders are dropped before the base TearDown shuts the managers down.
        ObjectPoolManagerExtension::Destroy();
        InstantiateFixture::TearDown();
    }

    SceneObjectLoader& NewLoader(const char* asset) {
        // The loader sits on a scene object of its own and belongs to the engine, so the returned
        // reference is good only until that object is destroyed.
        auto& loader = Engine::SceneObject::Create("loader").AddComponent<SceneObjectLoader>();
        loader.SetPackageName("Fixture");
        loader.SetAssetName(asset);
        return loader;
    }

    IObjectPoolManager* pools = nullptr;
    std::vector<float> progress;
    int successes = 0;
    // Both callbacks capture the fixture and write to its members, so they must not run after the
    // test has ended.
    ObjectPoolManagerExtension::SuccessCallback Success() {
        return [this] { ++successes; };
    }
    ObjectPoolManagerExtension::ProgressCallback Progress() {
        return [this](float value) { progress.push_back(value); };
    }
};

TEST_F(SceneObjectPoolTest, PreloadsReportTheirShareAndSucceedOnceAfterTheLast) {
    // The larger pool makes one 2 ms copy per frame, so the smaller ends first.
    const std::vector<PoolInfo> infos{{"small", "Fixture", "Templates/plain", 10, true},
                                      {"large", "Fixture", "Templates/two", 20, true, 1}};
    ObjectPoolManagerExtension::CreateSceneObjectPool(pools, infos, Success(), Progress());
    // Copies are still to be made, so success cannot come from within the call.
    EXPECT_EQ(successes, 0);
    ASSERT_TRUE(FramesUntil([&] { return successes > 0; }));
    for (int i = 0; i < 3; ++i) Frame();
    // One report per finished pool, weighted by copies: 10 of 30 gives a third, and the other 20
    // bring it to 1. Counting pools instead would have given a half first.
    EXPECT_THAT(progress, ElementsAre(1.0f / 3.0f, 1.0f));
    EXPECT_EQ(successes, 1);

    auto* small = pools->GetObjectPool<SceneObjectRef>("small");
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->FreeCount(), 10);
    EXPECT_EQ(pools->GetObjectPool<SceneObjectRef>("large")->FreeCount(), 20);
    const SceneObjectRef spawned = small->Spawn();
    ASSERT_NE(spawned.Get(), nullptr);
    // Spawn switches the object on. Unspawn switches it off again and leaves it under the pool's
    // loader.
    EXPECT_TRUE(spawned->ActiveSelf());
    EXPECT_TRUE(small->Unspawn(spawned));
    EXPECT_FALSE(spawned->ActiveSelf());
    EXPECT_EQ(spawned->GetTransform().Parent(), &ObjectPoolManagerExtension::Loader("small")->GetTransform());
}

TEST_F(SceneObjectPoolTest, ExistingPoolsAreSkippedAndANameTwiceInOneCallCountsOnce) {
    ObjectPoolManagerExtension::CreateSceneObjectPool(pools, std::vector<PoolInfo>{{"kept", "Fixture", "Templates/plain", 2, false}},
                                                      Success(), Progress());
    // With nothing to preload, success is raised before the call returns and no progress is
    // reported.
    EXPECT_EQ(successes, 1);
    ObjectPoolManagerExtension::CreateSceneObjectPool(pools, std::vector<PoolInfo>{{"kept", "Fixture", "Templates/plain", 5, true}},
                                                      Success(), Progress());
    // The name exists already, so the new count of 5 is ignored and success again comes at once.
    EXPECT_EQ(successes, 2);
    // An empty list counts as finished too; a caller waiting for success is not left hanging.
    ObjectPoolManagerExtension::CreateSceneObjectPool(pools, {}, Success(), Progress());
    EXPECT_EQ(successes, 3);
    EXPECT_THAT(progress, ElementsAre());

    const std::vector<PoolInfo> infos{{"kept", "Fixture", "Templates/plain", 5, true},
                                      {"twice", "Fixture", "Templates/plain", 3, true},
                                      {"twice", "Fixture", "Templates/two", 4, true}};
    // "kept" is skipped and the second "twice" is ignored, so only the first three copies count.
    // They form a single share, hence one report of 1.
    ObjectPoolManagerExtension::CreateSceneObjectPool(pools, infos, Success(), Progress());
    ASSERT_TRUE(FramesUntil([&] { return successes == 4; }));
    EXPECT_THAT(progress, ElementsAre(1.0f));
    EXPECT_EQ(pools->GetObjectPool<SceneObjectRef>("twice")->FreeCount(), 3);
    // The first entry of a repeated name wins, with its template as well as its count.
    EXPECT_EQ(ObjectPoolManagerExtension::Loader("twice")->AssetName(), "Templates/plain");
}

TEST_F(SceneObjectPoolTest, ALoaderMakesCopiesWithinItsSlicePerFrame) {
    struct Case {
        std::int64_t slice;
        // Running totals of the loader's children, starting with the first frame that makes a
        // copy.
        std::vector<std::size_t> childrenPerFrame;
    };
    // 2 ms copies: the test before the fourth sees 6 ms of a 5 ms slice.
    for (const Case& c : {Case{5, {3, 6, 7}}, Case{0, {1, 2, 3, 4, 5, 6, 7}},
                          Case{std::numeric_limits<std::int64_t>::max(), {7}}}) {
        SCOPED_TRACE(c.slice);
        SceneObjectLoader& loader = NewLoader("Templates/two");
        // With 5 ms, copies end at 2, 4 and 6 ms, so a frame makes three: 3, 6, then the last one
        // for 7. A slice of 0 still makes one per frame. The largest value must take all seven in
        // one frame, so adding it to a time must not wrap round.
        loader.SetMaxTimeSlice(c.slice);
        int completed = 0;
        loader.AddCompleted([&] { ++completed; });
        loader.InstantiateAsync(7);
        Engine::Transform& holder = loader.GetTransform();
        // Loading takes frames of its own. Stopping at the first child makes that frame the first
        // entry of the list.
        ASSERT_TRUE(FramesUntil([&] { return holder.ChildCount() > 0; }));
        std::vector<std::size_t> children{holder.ChildCount()};
        while (!loader.IsComplete()) {
            Frame();
            children.push_back(holder.ChildCount());
        }
        EXPECT_EQ(children, c.childrenPerFrame);
        EXPECT_EQ(completed, 1);
        Engine::Destroy(&loader.GetSceneObject());
        // Destruction takes effect in the frame, which clears the loader and its copies before the
        // next case.
        Frame();
    }
}

TEST_F(SceneObjectPoolTest, ALoadOnlyRequestRaisesCompletedOnceWithoutCopies) {
    SceneObjectLoader& loader = NewLoader("Templates/plain");
    int completed = 0;
    loader.SetCompleteCallback([&] { ++completed; });
    // Without a count the loader only fetches the template.
    loader.InstantiateAsync();
    EXPECT_FALSE(loader.IsComplete());
    ASSERT_TRUE(FramesUntil([&] { return completed > 0; }));
    // More frames would reveal a second call or a late copy.
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(loader.GetTransform().ChildCount(), 0u);

    // The template is there now: one copy at once, under the loader.
    Engine::SceneObject* copy = loader.Instantiate();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetTransform().Parent(), &loader.GetTransform());
}

TEST_F(SceneObjectPoolTest, TheFirstNamesAreKeptAndAMissingTemplateRaisesOrWaits) {
    SceneObjectLoader& loader = Engine::SceneObject::Create("loader").AddComponent<SceneObjectLoader>();
    loader.SetPackageName("Fixture");
    // A name that is already set stays; later calls are ignored, so a loader cannot change its
    // template midway.
    loader.SetPackageName("Other");
    loader.SetAssetName("Templates/none");
    loader.SetAssetName("Templates/plain");
    EXPECT_EQ(loader.PackageName(), "Fixture");
    EXPECT_EQ(loader.AssetName(), "Templates/none");

    // Asking for a copy at once with a template that does not exist raises.
    EXPECT_NE(Framework::Testing::MessageOf([&] { loader.Instantiate(); }), "no exception");
    int completed = 0;
    loader.AddCompleted([&] { ++completed; });
    loader.InstantiateAsync(2);
    for (int i = 0; i < 10; ++i) Frame();
    // The asynchronous way neither raises nor completes when the template is missing, so code that
    // waits only for completion would wait on.
    EXPECT_EQ(completed, 0);
    EXPECT_FALSE(loader.IsComplete());
}

TEST_F(SceneObjectPoolTest, PoolsAndLoadersSurviveASceneLoadAndGoWithTheirPool) {
    // Answers every scene name with an empty scene, so the load below needs no scene file.
    Engine::Scenes::AddSource([](std::string_view) -> std::optional<std::string> { return R"({"objects": []})"; });
    ObjectPoolManagerExtension::CreateSceneObjectPool(
        pools, std::vector<PoolInfo>{{"kept", "Fixture", "Templates/plain", 2, true}}, Success(), Progress());
    ASSERT_TRUE(FramesUntil([&] { return successes > 0; }));
    Engine::Scenes::LoadScene("Elsewhere");
    // The scene change needs frames to take effect; the check on the active scene makes sure that
    // it happened before the pool is tested.
    Frame();
    Frame();
    ASSERT_EQ(Engine::Scenes::GetActiveScene().Name(), "Elsewhere");
    SceneObjectLoader* loader = ObjectPoolManagerExtension::Loader("kept");
    ASSERT_NE(loader, nullptr);
    auto* pool = pools->GetObjectPool<SceneObjectRef>("kept");
    const SceneObjectRef spawned = pool->Spawn();
    ASSERT_NE(spawned.Get(), nullptr);
    // Tests the parents too: an inactive or lost holder would leave the spawned object switched
    // off in the scene.
    EXPECT_TRUE(spawned->ActiveInHierarchy());

    const Engine::WeakRef<SceneObjectLoader> watched(loader);
    // The pool and the loader's entry go within the call, so the pool pointer is of no further
    // use. The loader component itself lives until the next frame.
    ObjectPoolManagerExtension::DestroySceneObjectPool(pools, pool);
    EXPECT_FALSE(pools->HasObjectPool<SceneObjectRef>("kept"));
    EXPECT_EQ(ObjectPoolManagerExtension::Loader("kept"), nullptr);
    Frame();
    EXPECT_EQ(watched.Get(), nullptr);
}

}  // namespace
}  // namespace InstantiateTest
