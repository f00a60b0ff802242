/*
 * Exercises the behaviour tree manager from a request for a configuration to its handle's
 * completion, its place in the cache and its return to the pool. For each test the fixture creates
 * the asset, timer and behaviour tree managers, then installs the default helper over a fake asset
 * helper. The fake's completion mode decides when a load ends: at once, on the next frame, on
 * demand or with an error. Handles belong to whoever asked for them and are released before the
 * shutdown; afterwards no asset handle, configuration or node may be left in use.
 */
#include "gameplay/behaviour_tree/BehaviourTreeManager.h"

#include "gameplay/behaviour_tree/AssetEncoder.h"
#include "gameplay/behaviour_tree/TreeFixture.h"
#include "framework/asset/IAssetManager.h"
#include "framework/base/Completion.h"
#include "framework/base/Exceptions.h"
#include "framework/module/FrameworkManager.h"
#include "framework/reference/ReferencePool.h"
#include "gameplay/GameplayTypes.h"
#include "gameplay/behaviour_tree/BehaviourTree.h"
#include "gameplay/behaviour_tree/BehaviourTreeConfig.h"
#include "gameplay/behaviour_tree/BehaviourTreeConfigHandle.h"
#include "gameplay/behaviour_tree/NodeConfig.h"
#include "gameplay/engine/BehaviourTreeComponent.h"
#include "gameplay/engine/BehaviourTreeHelper.h"
#include "platform/engine/services/storage/BuiltinResources.h"
#include "support/FakeAssetHelper.h"
#include "support/PoolCounts.h"
#include "support/Throws.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Framework::BehaviourTree::ManagerTest {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Framework::Testing::FakeCompletion;
using Framework::Testing::MessageOf;
using Framework::Testing::PooledInUse;
using Testing::N;

// The manager over the default helper, the real asset manager and the fake
// asset helper, which serves text assets made from encoded descriptions.
class BehaviourTreeManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterGameplayTypes();
        // The asset manager comes first, because the default helper loads its text assets through
        // it.
        assets = FrameworkManager::CreateManager<Asset::IAssetManager>();
        ASSERT_NE(assets, nullptr);
        assets->Init(assetHelper, std::make_shared<Framework::Testing::FakePackageHelper>(),
                     Asset::PlayMode::OfflinePlayMode, "");
        FrameworkManager::CreateManager<ITimerManager>();
        manager = FrameworkManager::CreateManager<IBehaviourTreeManager>();
        ASSERT_NE(manager, nullptr);
        FrameworkManager::InitDone();
        // The helper is installed only after InitDone, and the manager refuses requests without
        // one.
        manager->SetHelper(std::make_shared<EngineFramework::BehaviourTreeHelper>());

        // Parses into a Sequence with one LogAction child, so a tree made from it can be played to
        // its end within a single Play call.
        AddText("trees", "patrol", Testing::EncodeAsset({{"root", 1}, {"records", {N(1, "Sequence", {2}), N(2, "LogAction", {}, 0, "hi")}}}));
        // A record count, then a record cut short.
        AddText("trees", "broken", {1, 0, 0, 0, 1, 0, 0, 0, 5, 0});
    }
    void TearDown() override {
        // Handles go back before the shutdown, so the counts below see only what the manager, the
        // helper or the parse failed to return.
        for (IBehaviourTreeConfigHandle* handle : mHandles) handle->Release();
        FrameworkManager::Shutdown();
        EXPECT_EQ(assetHelper->LiveHandles(), 0);
        EXPECT_EQ(PooledInUse<BehaviourTreeConfigHandle>(), 0);
        EXPECT_EQ(PooledInUse<BehaviourTreeConfig>(), 0);
        EXPECT_EQ(PooledInUse<NodeConfig>(), 0);
    }

    void AddText(const std::string& package, const std::string& asset, Testing::Bytes bytes) {
        assetHelper->Add(package, asset, SharedObject::Make(std::make_shared<Engine::TextAsset>(asset, std::move(bytes))));
    }
    IBehaviourTreeConfigHandle* Track(IBehaviourTreeConfigHandle* handle) {
        // A null handle is passed through and not remembered, so a request can be wrapped in this
        // call without a check of its own.
        if (handle != nullptr) mHandles.push_back(handle);
        return handle;
    }
    // Records each Completed call as "label: error or ok".
    void Watch(IBehaviourTreeConfigHandle* handle, std::string label) {
        // The label is captured by value, as the callback may run long after Watch has returned. A
        // handle that ended with neither an error nor data shows up as "none".
        handle->AddCompleted([this, label](IBehaviourTreeConfigHandle* done) {
            completed.push_back(label + ": " + (done->Error().empty() ? (done->Data() ? "ok" : "none") : done->Error()));
        });
    }
    int Loads() const {
        int loads = 0;
        // Counts calls whose text begins with "Load", so a release or another call recorded by the
        // fake does not add to it.
        for (const std::string& call : assetHelper->Calls())
            if (call.find("Load") == 0) ++loads;
        return loads;
    }

    // Shared with the asset manager and kept by the fixture, so TearDown can still ask it for live
    // handles after the shutdown.
    std::shared_ptr<Framework::Testing::FakeAssetHelper> assetHelper =
        std::make_shared<Framework::Testing::FakeAssetHelper>();
    Asset::IAssetManager* assets = nullptr;
    IBehaviourTreeManager* manager = nullptr;
    // One list for all watched handles, so it records the order between handles as well as the
    // results.
    std::vector<std::string> completed;

private:
    std::vector<IBehaviourTreeConfigHandle*> mHandles;
};

TEST_F(BehaviourTreeManagerTest, IsTheLastModuleAndNeedsAHelper) {
    EXPECT_EQ(dynamic_cast<FrameworkModule*>(manager)->Priority(), 2);
    // Taking the helper away raises nothing by itself; the next request does.
    manager->SetHelper(nullptr);
    EXPECT_EQ(MessageOf([&] { manager->CacheConfig("trees", "patrol"); }), "BehaviourTreeHelper is invalid.");
    // The asynchronous request raises in the call too, instead of handing out a failed handle, and
    // its text differs from the synchronous one.
    EXPECT_EQ(MessageOf([&] { manager->CacheConfigAsync("trees", "patrol"); }), "ConfigHelper is invalid.");
}

TEST_F(BehaviourTreeManagerTest, SynchronousRequestsLoadOnceAndTreesPlay) {
    IBehaviourTreeConfigHandle* first = Track(manager->CacheConfig("trees", "patrol"));
    ASSERT_TRUE(first->IsDone());
    EXPECT_EQ(first->Error(), "");
    ASSERT_NE(first->Data(), nullptr);
    EXPECT_EQ(first->Data()->RootId(), 1);
    // A handle of its own over the same configuration: both have to be released, though only one
    // load took place.
    IBehaviourTreeConfigHandle* second = Track(manager->CacheConfig("trees", "patrol"));
    EXPECT_EQ(second->Data(), first->Data());
    EXPECT_EQ(Loads(), 1) << "the second request is served from the cache";
    EXPECT_EQ(manager->GetConfig("trees", "patrol"), first->Data());
    EXPECT_EQ(assetHelper->LiveHandles(), 0) << "the asset handle goes back after the parse";

    Watch(first, "late");
    EXPECT_THAT(completed, ElementsAre("late: ok")) << "a done handle calls at once";
    // A finished handle's enumerator has no step left, so code that waits by stepping through it
    // goes on without delay.
    EXPECT_FALSE(first->GetEnumerator()->MoveNext());

    std::vector<IBehaviourTree*> trees;
    // The ids are numbered by the manager from 0 in the order of creation, although all three
    // trees share one name and one configuration.
    for (int i = 0; i < 3; ++i) trees.push_back(manager->CreateBehaviourTree(first->Data(), "t", {}, {}));
    EXPECT_EQ(trees[0]->Id(), 0);
    EXPECT_EQ(trees[1]->Id(), 1);
    EXPECT_EQ(trees[2]->Id(), 2);
    // The trees keep what they need; the configuration may go.
    manager->ReleaseConfig("trees", "patrol");
    EXPECT_EQ(manager->GetConfig("trees", "patrol"), nullptr);
    EXPECT_EQ(PooledInUse<BehaviourTreeConfig>(), 0);
    // Played after the configuration is gone. The LogAction child succeeds at once, so the
    // Sequence has already ended with Success when Play returns.
    EXPECT_TRUE(trees[0]->Play());
    EXPECT_EQ(static_cast<BehaviourTree*>(trees[0])->Status(), RunningStatus::Success);
    // The trees are pooled objects too, and the test that created them gives them back.
    for (IBehaviourTree* tree : trees) ReferencePool::Release(static_cast<BehaviourTree*>(tree));
}

TEST_F(BehaviourTreeManagerTest, SynchronousFailuresRaiseAndLeaveNothingLive) {
    assetHelper->SetCompletion(FakeCompletion::WithError);
    // A synchronous failure raises in the request, so the caller gets no handle and the manager
    // must return the one it took.
    const std::string error = MessageOf([&] { manager->CacheConfig("trees", "patrol"); });
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(assetHelper->LiveHandles(), 0);
    EXPECT_EQ(PooledInUse<BehaviourTreeConfigHandle>(), 0);

    // Now the asset itself loads and the parse fails, so a loaded asset and a partly filled
    // configuration must both be given back.
    assetHelper->SetCompletion(FakeCompletion::AtOnce);
    EXPECT_THROW(manager->CacheConfig("trees", "broken"), std::exception);
    EXPECT_EQ(assetHelper->LiveHandles(), 0);
    EXPECT_EQ(PooledInUse<BehaviourTreeConfig>(), 0) << "the half-parsed configuration went back";
    EXPECT_EQ(PooledInUse<BehaviourTreeConfigHandle>(), 0);
    EXPECT_EQ(manager->GetConfig("trees", "broken"), nullptr);
}

TEST_F(BehaviourTreeManagerTest, AsynchronousRequestsShareTheFirstLoadThatEnds) {
    assetHelper->SetCompletion(FakeCompletion::OnDemand);
    IBehaviourTreeConfigHandle* a = Track(manager->CacheConfigAsync("trees", "patrol"));
    IBehaviourTreeConfigHandle* b = Track(manager->CacheConfigAsync("trees", "patrol"));
    Watch(a, "a");
    Watch(b, "b");
    // MoveNext stays true while the load is pending, which keeps a coroutine stepping through the
    // enumerator waiting.
    EXPECT_TRUE(a->GetEnumerator()->MoveNext());
    // The cache is filled only when a load ends, so a second request made before that finds
    // nothing and loads again.
    EXPECT_EQ(Loads(), 2) << "each request starts its own load";

    assetHelper->Complete();
    // The first load to end completes both handles, starting with the newer request, although both
    // callbacks were added in the order a, b.
    EXPECT_THAT(completed, ElementsAre("b: ok", "a: ok")) << "the latest request first";
    EXPECT_EQ(a->Data(), b->Data());
    EXPECT_EQ(manager->GetConfig("trees", "patrol"), a->Data());
    // The second load still ends and parses a configuration, but the cache already has one, so the
    // surplus one must not replace it.
    EXPECT_EQ(PooledInUse<BehaviourTreeConfig>(), 1) << "the second load's configuration went back";

    IBehaviourTreeConfigHandle* cached = Track(manager->CacheConfigAsync("trees", "patrol"));
    EXPECT_TRUE(cached->IsDone());
    EXPECT_EQ(Loads(), 2);
}

TEST_F(BehaviourTreeManagerTest, AsynchronousFailuresReachEveryWaiter) {
    struct Case {
        const char* asset;
        FakeCompletion mode;
        bool exact;
        const char* expected;
    };
    // One failure comes after the asset has loaded, the other from the asset load itself; both
    // have to reach the handles the same way.
    const Case cases[] = {
        {"broken", FakeCompletion::NextFrame, false, "a parse error keeps its text"},
        {"patrol", FakeCompletion::WithError, false, "the asset's error unchanged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        assetHelper->SetCompletion(c.mode);
        IBehaviourTreeConfigHandle* a = Track(manager->CacheConfigAsync("trees", c.asset));
        IBehaviourTreeConfigHandle* b = Track(manager->CacheConfigAsync("trees", c.asset));
        assetHelper->NextFrame();
        ASSERT_TRUE(a->IsDone());
        ASSERT_TRUE(b->IsDone());
        EXPECT_FALSE(a->Error().empty());
        // This is the text used when a helper reports an empty error. Seeing it here would mean
        // that the real cause was lost on the way.
        EXPECT_NE(a->Error(), "Parse config error.");
        EXPECT_EQ(a->Data(), nullptr);
        // A failure is not cached, so a later request for the same asset loads again.
        EXPECT_EQ(manager->GetConfig("trees", c.asset), nullptr);
    }
    EXPECT_EQ(PooledInUse<BehaviourTreeConfig>(), 0);
}

// A game's configuration class that fails with something other than a
// standard exception.
class RaisingConfig : public NodeConfig {
public:
    // An int does not derive from std::exception, so a handler for std::exception alone would let
    // it escape into the frame update.
    bool OnParse(IO::SpanReader&) override { throw 7; }
};

TEST_F(BehaviourTreeManagerTest, AnyExceptionOfAParseEndsTheLoadAndGivesTheAssetBack) {
    // Registered through a static, so that running the test again in the same process does not
    // register the name twice.
    static const bool registered = [] {
        RegisterType<RaisingConfig, NodeConfig>("Framework.BehaviourTree.ManagerTest.RaisingConfig");
        return true;
    }();
    (void)registered;
    auto record = N(1, "LogAction");
    // Keeps the node's id and name but swaps the configuration class. The fields are emptied as
    // well, because RaisingConfig reads none.
    record["config"] = "Framework.BehaviourTree.ManagerTest.RaisingConfig";
    record["fields"] = nlohmann::json::array();
    AddText("trees", "raising", Testing::EncodeAsset({{"root", 1}, {"records", {record}}}));
    assetHelper->SetCompletion(FakeCompletion::NextFrame);
    IBehaviourTreeConfigHandle* handle = Track(manager->CacheConfigAsync("trees", "raising"));
    // The parse runs inside the frame step, so an exception that got out would surface here and
    // leave the handle waiting.
    EXPECT_NO_THROW(assetHelper->NextFrame());
    ASSERT_TRUE(handle->IsDone());
    // The thrown value carries no text, so the error has to name the asset instead.
    EXPECT_THAT(handle->Error(), ::testing::HasSubstr("raising"));
    EXPECT_EQ(handle->Data(), nullptr);
    EXPECT_EQ(assetHelper->LiveHandles(), 0);
}

// A helper whose loads the test ends by hand.
class ManualHelper : public IBehaviourTreeHelper {
public:
    // Null stands for a load that failed without raising, a different path from a helper that
    // throws.
    IBehaviourTreeConfig* LoadConfig(std::string_view, std::string_view) override { return nullptr; }
    void LoadConfigAsync(std::string_view, std::string_view, SuccessCallback success,
                         FailureCallback failure) override {
        // Only the latest pair of callbacks is kept, so a test ends one request before starting
        // the next. The parameters hide the members, hence "this->".
        this->success = success;
        this->failure = failure;
    }
    void Destroy() override { ++destroyed; }
    SuccessCallback success;
    FailureCallback failure;
    int destroyed = 0;
};

TEST_F(BehaviourTreeManagerTest, AHelperGivingNothingEndsTheRequestWithAnError) {
    auto helper = std::make_shared<ManualHelper>();
    manager->SetHelper(helper);
    // Where a raising load leaves the caller without a handle, a null result gives a finished
    // handle that carries an error.
    IBehaviourTreeConfigHandle* sync = Track(manager->CacheConfig("trees", "patrol"));
    EXPECT_TRUE(sync->IsDone());
    EXPECT_EQ(sync->Error(), "Load config failed.");

    IBehaviourTreeConfigHandle* async = Track(manager->CacheConfigAsync("trees", "patrol"));
    // Reports a failure with an empty text. The manager has to supply one of its own, since an
    // empty Error() is how success reads.
    helper->failure("trees", "patrol", "");
    EXPECT_EQ(async->Error(), "Parse config error.");
}

TEST_F(BehaviourTreeManagerTest, ReleasingOneWaiterLeavesTheOthersWaiting) {
    assetHelper->SetCompletion(FakeCompletion::OnDemand);
    IBehaviourTreeConfigHandle* early = manager->CacheConfigAsync("trees", "patrol");
    IBehaviourTreeConfigHandle* late = Track(manager->CacheConfigAsync("trees", "patrol"));
    Watch(early, "early");
    Watch(late, "late");
    // Released with both loads still pending: the callback added to this handle must never run,
    // while the other handle still gets its result.
    early->Release();
    assetHelper->Complete();
    EXPECT_THAT(completed, ElementsAre("late: ok"));
    ASSERT_NE(late->Data(), nullptr);
    EXPECT_EQ(manager->GetConfig("trees", "patrol"), late->Data());
}

TEST_F(BehaviourTreeManagerTest, WithEveryWaiterGoneTheConfigurationGoesBack) {
    assetHelper->SetCompletion(FakeCompletion::OnDemand);
    IBehaviourTreeConfigHandle* a = manager->CacheConfigAsync("trees", "patrol");
    IBehaviourTreeConfigHandle* b = manager->CacheConfigAsync("trees", "patrol");
    a->Release();
    b->Release();
    // The handles go back to the pool at once, without waiting for the loads they started.
    EXPECT_EQ(PooledInUse<BehaviourTreeConfigHandle>(), 0);
    // Both loads still end and parse, but nobody waits for the result, so it goes back to the pool
    // instead of into the cache.
    assetHelper->Complete();
    EXPECT_EQ(manager->GetConfig("trees", "patrol"), nullptr);
    EXPECT_EQ(PooledInUse<BehaviourTreeConfig>(), 0);
    EXPECT_EQ(assetHelper->LiveHandles(), 0);

    // A later request is not cancelled by what went before.
    IBehaviourTreeConfigHandle* again = Track(manager->CacheConfigAsync("trees", "patrol"));
    // The abandoned loads leave no mark on the asset: this request caches and delivers as usual.
    assetHelper->Complete();
    EXPECT_NE(again->Data(), nullptr);
}

TEST_F(BehaviourTreeManagerTest, CallbacksMayReleaseOtherHandlesAndAskAgain) {
    assetHelper->SetCompletion(FakeCompletion::OnDemand);
    IBehaviourTreeConfigHandle* a = manager->CacheConfigAsync("trees", "patrol");
    IBehaviourTreeConfigHandle* b = manager->CacheConfigAsync("trees", "patrol");
    IBehaviourTreeConfigHandle* again = nullptr;
    // Handles complete with the latest request first, so b's callback runs while a is still due.
    // Releasing a here changes the set of waiters in the middle of the notification, and a's own
    // callback must then be skipped.
    b->AddCompleted([&](IBehaviourTreeConfigHandle*) {
        a->Release();
        again = Track(manager->CacheConfigAsync("trees", "patrol"));
    });
    Watch(a, "a");
    assetHelper->Complete();
    EXPECT_THAT(completed, IsEmpty()) << "a was released before its turn";
    ASSERT_NE(again, nullptr);
    // The configuration is cached before the callbacks run, so a request made from inside one
    // finishes at once and starts no load.
    EXPECT_TRUE(again->IsDone()) << "served from the cache";
    b->Release();
}

TEST_F(BehaviourTreeManagerTest, ACallbackThatReleasesItsHandleEndsThatHandlesCallbacks) {
    assetHelper->SetCompletion(FakeCompletion::OnDemand);
    IBehaviourTreeConfigHandle* handle = manager->CacheConfigAsync("trees", "patrol");
    IBehaviourTreeConfigHandle* again = nullptr;
    handle->AddCompleted([&](IBehaviourTreeConfigHandle* done) {
        // The manager is still going through this handle's callbacks when it is released. Since
        // the next request may reuse the same object, its address alone cannot show whether the
        // remaining callbacks still belong to it.
        done->Release();
        // The pool may hand the same record out again at once.
        again = Track(manager->CacheConfigAsync("trees", "patrol"));
    });
    Watch(handle, "later");
    assetHelper->Complete();
    EXPECT_THAT(completed, IsEmpty()) << "the handle was released before the later callback's turn";
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->IsDone());
}

TEST_F(BehaviourTreeManagerTest, ShutdownEndsWaitersAndALaterReleaseIsHarmless) {
    assetHelper->SetCompletion(FakeCompletion::OnDemand);
    // A synchronous request finishes even in the on-demand mode, with no call to Complete.
    IBehaviourTreeConfigHandle* cached = manager->CacheConfig("trees", "patrol");
    IBehaviourTreeConfigHandle* waiting = manager->CacheConfigAsync("trees", "broken");
    Watch(waiting, "waiting");
    // Called with one load still pending. TearDown calls Shutdown again, so a second call must be
    // harmless.
    FrameworkManager::Shutdown();
    // A shutdown completes the pending handles with an error, so whoever waits on one is not left
    // hanging.
    EXPECT_THAT(completed, ElementsAre("waiting: BehaviourTreeManager has shut down."));
    EXPECT_TRUE(waiting->IsValid()) << "still its owner's";
    EXPECT_EQ(PooledInUse<BehaviourTreeConfig>(), 0);
    EXPECT_EQ(assetHelper->LiveHandles(), 0) << "the helper gave its load back";
    // Released after the manager is gone, so Release must not depend on it.
    waiting->Release();
    cached->Release();
}

Task<> AwaitConfig(IBehaviourTreeConfigHandle* handle, int* resumed, IBehaviourTreeConfig** read) {
    // The coroutine suspends here until the handle is done. The pointers are used only after that,
    // so the variables behind them must outlive the wait.
    co_await handle->Task();
    ++*resumed;
    *read = handle->Data();
}

TEST_F(BehaviourTreeManagerTest, ACoroutineAwaitingTheTaskResumesOnce) {
    assetHelper->SetCompletion(FakeCompletion::NextFrame);
    IBehaviourTreeConfigHandle* handle = Track(manager->CacheConfigAsync("trees", "patrol"));
    int resumed = 0;
    IBehaviourTreeConfig* read = nullptr;
    // Nothing below starts or steps this task: the call runs it up to the await, and the end of
    // the load resumes it.
    Task<> task = AwaitConfig(handle, &resumed, &read);
    EXPECT_EQ(resumed, 0);
    assetHelper->NextFrame();
    EXPECT_TRUE(task.IsDone());
    EXPECT_EQ(resumed, 1);
    EXPECT_EQ(read, handle->Data());
    handle->Release();
    EXPECT_EQ(resumed, 1);
}

// Can be created by name like a helper but does not implement the helper interface, which
// separates a wrong type from an unknown name.
class NotAHelper : public Object {};

TEST_F(BehaviourTreeManagerTest, TheBootComponentInstallsTheNamedHelper) {
    // Removes the helper installed by the fixture, so the request below can succeed only through
    // the one the component installs.
    manager->SetHelper(nullptr);
    EngineFramework::BehaviourTreeComponent component;
    component.OnInit();
    EXPECT_NE(Track(manager->CacheConfig("trees", "patrol"))->Data(), nullptr) << "the default helper";

    component.mBehaviourTreeHelperTypeName = "EngineFramework.NoSuchHelper";
    // An unknown name raises an ArgumentException that contains the name, so a mistyped setting
    // can be found from the message.
    EXPECT_THAT(MessageOf<ArgumentException>([&] { component.OnInit(); }),
                ::testing::HasSubstr("EngineFramework.NoSuchHelper"));

    RegisterType<NotAHelper, Object>("Framework.BehaviourTree.ManagerTest.NotAHelper");
    component.mBehaviourTreeHelperTypeName = "Framework.BehaviourTree.ManagerTest.NotAHelper";
    // Here the type is found, but the object is no helper, so the failure is reported as one of
    // creation.
    EXPECT_EQ(MessageOf([&] { component.OnInit(); }), "Create BehaviourTreeHelper failed.");
}

}  // namespace Framework::BehaviourTree::ManagerTest
