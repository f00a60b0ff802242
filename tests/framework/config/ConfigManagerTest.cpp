/*
 * Drives the config manager through a fake helper that stands between it and the assets, so a test
 * decides when and how a load ends. A load request yields a pooled handle, which is done at once
 * for synchronous or cached tables and otherwise waits until the test answers the recorded request
 * by its index. The tests follow a result from that answer into the cache, the callbacks, the
 * awaiting coroutines and the polled routines. They also hold the manager to returning its handles
 * to the reference pool, which is why many end by counting the handles in use.
 */
#include "framework/config/ConfigManager.h"

#include "framework/module/FrameworkManager.h"
#include "framework/FrameworkTypes.h"
#include "framework/reference/ReferencePool.h"
#include "framework/asset/IAssetManager.h"
#include "framework/base/Completion.h"
#include "framework/base/Exceptions.h"
#include "framework/config/IConfigTable.h"
#include "support/FakeAssetHelper.h"
#include "support/RecordingLogHelper.h"
#include "support/Throws.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace Framework::Config::ConfigTest {

using ::testing::ElementsAre;
using Framework::Testing::MessageOf;
using ::testing::IsEmpty;

class ItemTable : public Object, public IConfigTable {
public:
    // The count goes up before the throw, so a failed attempt is counted as well as a successful
    // one.
    void ResolveRef() override {
        ++resolved;
        if (failResolve) throw std::runtime_error("dangling row 7");
    }
    int resolved = 0;
    bool failResolve = false;
};

// Does not implement IConfigTable; it serves as the mismatched type when a cached table is asked
// for under another type.
class PlainTable : public Object {};

// Serves synchronous loads from `tables` and keeps asynchronous requests
// until the test ends them.
class FakeConfigHelper : public IConfigHelper {
public:
    // The names are copied into strings because the views passed to the load call need not outlive
    // it, while a request is answered much later.
    struct Request {
        const Type* type;
        std::string packageName;
        std::string assetName;
        SuccessCallback success;
        FailureCallback failure;
    };

    SharedObject LoadConfig(const Type& type, std::string_view packageName, std::string_view assetName) override {
        // Logged before the lookup, so syncLoads also shows attempts that fail. The lookup uses
        // the asset name alone; the package name appears just in the log.
        syncLoads.push_back(std::string(packageName) + "/" + std::string(assetName) + " as " + type.FullName());
        auto it = tables.find(std::string(assetName));
        if (it == tables.end()) throw std::runtime_error("no such asset");
        return it->second;
    }
    void LoadConfigAsync(const Type& type, std::string_view packageName, std::string_view assetName,
                         SuccessCallback success, FailureCallback failure) override {
        // Throwing before the request is recorded models a load that never began: there is nothing
        // in the list to answer afterwards.
        if (failToStart) throw std::runtime_error("cannot start");
        requests.push_back({&type, std::string(packageName), std::string(assetName), success, failure});
        // The success callback then runs inside LoadConfigAsync, before the manager has got
        // control back from its own call to the helper.
        if (answerAtOnce) Succeed(requests.size() - 1, tables.at(std::string(assetName)));
    }
    void Destroy() override { ++destroyed; }

    // Answered requests stay in the list, so an index keeps naming the same load until a test
    // clears the list. An index with no request makes at() throw instead of passing silently.
    void Succeed(std::size_t i, const SharedObject& data) {
        const Request& r = requests.at(i);
        r.success(r.packageName, r.assetName, data);
    }
    void Fail(std::size_t i, std::string_view error) {
        const Request& r = requests.at(i);
        r.failure(r.packageName, r.assetName, error);
    }

    std::map<std::string, SharedObject> tables;
    std::vector<std::string> syncLoads;
    std::vector<Request> requests;
    bool failToStart = false;
    bool answerAtOnce = false;
    int destroyed = 0;
};

class ConfigManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Types are registered before managers are created by interface, and the asset manager is
        // initialised before InitDone. The config helper is set last, so a test can replace it or
        // take it away.
        RegisterFrameworkTypes();
        assets = FrameworkManager::CreateManager<Asset::IAssetManager>();
        ASSERT_NE(assets, nullptr);
        assets->Init(assetHelper, packageHelper, Asset::PlayMode::OfflinePlayMode, "");
        manager = FrameworkManager::CreateManager<IConfigManager>();
        ASSERT_NE(manager, nullptr);
        FrameworkManager::InitDone();

        helper = std::make_shared<FakeConfigHelper>();
        items = std::make_shared<ItemTable>();
        helper->tables["items"] = SharedObject::Make(items);
        helper->tables["plain"] = SharedObject::Make(std::make_shared<PlainTable>());
        manager->SetConfigHelper(helper);
        // Lets calls that give just an asset name find "items" in package "main"; an asset missing
        // from this map belongs to no package.
        packageHelper->packageOfAsset["items"] = "main";
    }
    void TearDown() override {
        // Handles go back while the manager still exists; Shutdown follows. Tests that released a
        // handle themselves rely on the second release having no effect.
        for (IConfigHandle* handle : mHandles) handle->Release();
        FrameworkManager::Shutdown();
    }

    // Handles a test does not release itself are released after it; a
    // second release does nothing.
    IConfigHandle* Track(IConfigHandle* handle) {
        // A load can return null when no package holds the asset, so null passes through without
        // being stored.
        if (handle != nullptr) mHandles.push_back(handle);
        return handle;
    }

    // Records each Completed call as "label: error or the table's kind".
    IConfigHandle::CompletedToken Watch(IConfigHandle* handle, std::string label) {
        // The label is captured by value because the callback may run long after Watch returned.
        // On a handle that is already done it runs before AddCompleted returns, so the record
        // appears at once.
        return handle->AddCompleted([this, label](IConfigHandle* done) {
            completed.push_back(label + ": " + (done->Error().empty() ? Kind(done) : done->Error()));
        });
    }
    std::string Kind(IConfigHandle* handle) const {
        // Compares object identity, not contents: "items" means the very table the fixture made,
        // "other" a different object, and "none" a handle without data.
        if (handle->Data().As<ItemTable>() == items) return "items";
        return handle->Data() ? "other" : "none";
    }

    // Finds the pool for ConfigHandle by the address of its type object. Without such a pool, as
    // when no handle was ever acquired, the answer is 0.
    static int HandlesInUse() {
        for (const ReferenceCollection* c : ReferencePool::Pools()) {
            if (&c->ReferenceType() == &TypeOf<ConfigHandle>()) return c->UsingReferenceCount();
        }
        return 0;
    }

    Testing::ScopedRecordingLog log;
    std::shared_ptr<Testing::FakeAssetHelper> assetHelper = std::make_shared<Testing::FakeAssetHelper>();
    std::shared_ptr<Testing::FakePackageHelper> packageHelper = std::make_shared<Testing::FakePackageHelper>();
    Asset::IAssetManager* assets = nullptr;
    IConfigManager* manager = nullptr;
    std::shared_ptr<FakeConfigHelper> helper;
    std::shared_ptr<ItemTable> items;
    std::vector<std::string> completed;

private:
    std::vector<IConfigHandle*> mHandles;
};

TEST_F(ConfigManagerTest, IsCreatedByItsInterfaceWithItsPriority) {
    // The fixture holds the manager by its config interface, which is why reaching the module side
    // takes a cross cast that must not give null.
    auto* module = dynamic_cast<FrameworkModule*>(manager);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->Priority(), -8);
    EXPECT_EQ(FrameworkManager::GetManager<IConfigManager>(), manager);
}

TEST_F(ConfigManagerTest, LoadingWithoutAHelperRaises) {
    manager->SetConfigHelper(nullptr);
    EXPECT_EQ(MessageOf([&] { manager->LoadConfig<ItemTable>("main", "items"); }), "ConfigHelper is invalid.");
    EXPECT_EQ(MessageOf([&] { manager->LoadConfigAsync<ItemTable>("main", "items"); }),
              "ConfigHelper is invalid.");
    // The missing helper has to be noticed without leaving an acquired handle behind, whichever of
    // the two load calls was made.
    EXPECT_EQ(HandlesInUse(), 0);
}

TEST_F(ConfigManagerTest, SynchronousLoadCachesAndResolvesOnce) {
    IConfigHandle* first = Track(manager->LoadConfig<ItemTable>("main", "items"));
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsDone());
    EXPECT_TRUE(first->IsValid());
    EXPECT_EQ(first->Error(), "");
    EXPECT_EQ(first->PackageName(), "main");
    EXPECT_EQ(first->AssetName(), "items");
    EXPECT_EQ(first->Data().As<ItemTable>(), items);
    EXPECT_TRUE(first->Task().IsDone());
    // A finished handle gives a polling routine nothing to wait for, so its step object reports
    // the end on the first call.
    EXPECT_FALSE(first->GetEnumerator()->MoveNext());

    IConfigHandle* second = Track(manager->LoadConfig<ItemTable>("main", "items"));
    EXPECT_EQ(second->Data().As<ItemTable>(), items);
    // One logged load after two requests shows that the second came from the cache, and the count
    // below shows that the cached table was not resolved again.
    EXPECT_THAT(helper->syncLoads, ElementsAre("main/items as Framework.Config.ConfigTest.ItemTable"));
    EXPECT_EQ(items->resolved, 1);

    EXPECT_EQ(manager->GetConfig<ItemTable>("main", "items"), items);
    // Without a package name the manager has to look up the package of "items", which SetUp set to
    // "main", and so reaches the same cached table.
    EXPECT_EQ(manager->GetConfig<ItemTable>("items"), items);
    EXPECT_EQ(manager->GetConfig<PlainTable>("main", "items"), nullptr) << "another type";
    EXPECT_EQ(manager->GetConfig<ItemTable>("main", "other"), nullptr);

    Watch(first, "first");
    EXPECT_THAT(completed, ElementsAre("first: items")) << "a done handle calls at once";
    first->Release();
    second->Release();
    EXPECT_EQ(HandlesInUse(), 0);
}

// Two kinds of failure reach the caller differently: an exception from the helper or from
// ResolveRef passes straight through, while an empty result gives a done handle carrying an error
// text. In the throwing cases the caller gets no handle to release, so the manager has to return
// it.
TEST_F(ConfigManagerTest, SynchronousFailuresPassToTheCallerAndLeakNoHandle) {
    EXPECT_THROW(manager->LoadConfig<ItemTable>("main", "missing"), std::runtime_error);
    EXPECT_EQ(HandlesInUse(), 0);

    items->failResolve = true;
    EXPECT_THROW(manager->LoadConfig<ItemTable>("main", "items"), std::runtime_error);
    EXPECT_EQ(HandlesInUse(), 0);

    helper->tables["empty"] = SharedObject();
    IConfigHandle* empty = Track(manager->LoadConfig<ItemTable>("main", "empty"));
    EXPECT_TRUE(empty->IsDone());
    EXPECT_EQ(empty->Error(), "Parse config error.");
    EXPECT_FALSE(empty->Data());
    empty->Release();
}

// Both requests arrive before the answer, so the helper sees one load with two waiters. The answer
// resolves the table once and completes the newer waiter first, hence b before a in the record.
TEST_F(ConfigManagerTest, TwoWaitersShareOneLoad) {
    IConfigHandle* a = Track(manager->LoadConfigAsync<ItemTable>("main", "items"));
    IConfigHandle* b = Track(manager->LoadConfigAsync<ItemTable>("main", "items"));
    Watch(a, "a");
    Watch(b, "b");
    ASSERT_EQ(helper->requests.size(), 1u);
    EXPECT_EQ(helper->requests[0].type, &TypeOf<ItemTable>());
    EXPECT_FALSE(a->IsDone());
    // True means keep waiting: a routine that polls this step object stays on it until the load
    // ends.
    EXPECT_TRUE(a->GetEnumerator()->MoveNext());

    helper->Succeed(0, helper->tables["items"]);
    EXPECT_THAT(completed, ElementsAre("b: items", "a: items"));
    EXPECT_TRUE(a->IsDone());
    EXPECT_TRUE(b->IsDone());
    EXPECT_EQ(items->resolved, 1);
    EXPECT_EQ(manager->GetConfig<ItemTable>("main", "items"), items);

    // Asking again after the load ended gives a finished handle and leaves the request count at 1.
    IConfigHandle* cached = Track(manager->LoadConfigAsync<ItemTable>("main", "items"));
    EXPECT_TRUE(cached->IsDone()) << "served from the cache";
    EXPECT_EQ(helper->requests.size(), 1u);
    Watch(cached, "cached");
    EXPECT_THAT(completed, ElementsAre("b: items", "a: items", "cached: items"));
}

TEST_F(ConfigManagerTest, AFailedLoadIsReportedOnEveryWaiterAndNotCached) {
    struct Case {
        const char* error;
        const char* expected;
    };
    // An empty error text is replaced by the general parse message, so a failed handle never looks
    // successful through an empty Error(); a text such as "bad header" arrives unchanged.
    const Case cases[] = {{"", "Parse config error."}, {"bad header", "bad header"}};
    for (const Case& c : cases) {
        completed.clear();
        // Emptying the list makes index 0 name this round's load. If the first failure had left
        // its load pending or cached, the second round would record no request and Fail(0) would
        // throw.
        helper->requests.clear();
        IConfigHandle* a = Track(manager->LoadConfigAsync<ItemTable>("main", "items"));
        IConfigHandle* b = Track(manager->LoadConfigAsync<ItemTable>("main", "items"));
        Watch(a, "a");
        Watch(b, "b");
        helper->Fail(0, c.error);
        const std::string expected = c.expected;
        EXPECT_THAT(completed, ElementsAre("b: " + expected, "a: " + expected));
        EXPECT_TRUE(a->IsDone());
        EXPECT_FALSE(a->Data());
        EXPECT_EQ(manager->GetConfig<ItemTable>("main", "items"), nullptr);
        a->Release();
        b->Release();
    }
    EXPECT_EQ(helper->requests.size(), 1u) << "each round started a load of its own";
}

// With no package to load from, the result is a null handle and not an exception. Callers of the
// form without a package name must check for null before using it.
TEST_F(ConfigManagerTest, AnAssetNoPackageHoldsGivesNoHandle) {
    EXPECT_EQ(Track(manager->LoadConfig<ItemTable>("unlisted")), nullptr);
    EXPECT_EQ(Track(manager->LoadConfigAsync<ItemTable>("unlisted")), nullptr);
    EXPECT_EQ(manager->GetConfig<ItemTable>("unlisted"), nullptr);
    EXPECT_THAT(helper->syncLoads, IsEmpty());
    EXPECT_THAT(helper->requests, IsEmpty());
    EXPECT_EQ(HandlesInUse(), 0);

    IConfigHandle* handle = Track(manager->LoadConfigAsync<ItemTable>("items"));
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle->PackageName(), "main");
    ASSERT_EQ(helper->requests.size(), 1u);
    EXPECT_EQ(helper->requests[0].packageName, "main");
}

// Releasing a handle and releasing a table are separate steps: after the handle is gone GetConfig
// still finds the table, and ReleaseConfig is what removes it from the cache. The next load
// therefore goes to the helper again, making two logged loads.
TEST_F(ConfigManagerTest, ReleasedTablesAreLoadedAgain) {
    Track(manager->LoadConfig<ItemTable>("main", "items"))->Release();
    auto table = manager->GetConfig<ItemTable>("main", "items");
    ASSERT_EQ(table, items);
    manager->ReleaseConfig(table);
    EXPECT_EQ(manager->GetConfig<ItemTable>("main", "items"), nullptr);
    Track(manager->LoadConfig<ItemTable>("main", "items"))->Release();
    EXPECT_EQ(helper->syncLoads.size(), 2u);
    // A null table is accepted and does nothing, so callers need not test before releasing.
    manager->ReleaseConfig(std::shared_ptr<ItemTable>());
}

// A released handle answers false to both IsValid and IsDone. The second release must not return
// it to the pool again, or the count of handles in use would go wrong and a later load could
// receive a handle already given out.
TEST_F(ConfigManagerTest, ReleasingTwiceIsHarmless) {
    IConfigHandle* handle = Track(manager->LoadConfig<ItemTable>("main", "items"));
    handle->Release();
    EXPECT_FALSE(handle->IsValid());
    EXPECT_FALSE(handle->IsDone());
    handle->Release();
    EXPECT_EQ(HandlesInUse(), 0);
    IConfigHandle* next = Track(manager->LoadConfig<ItemTable>("main", "items"));
    EXPECT_TRUE(next->IsValid());
    next->Release();
}

TEST_F(ConfigManagerTest, ASynchronousRequestDuringAPendingLoadEndsWithAnError) {
    IConfigHandle* waiting = Track(manager->LoadConfigAsync<ItemTable>("main", "items"));
    Watch(waiting, "waiting");
    // The synchronous call cannot wait for the pending answer, and it does not start a competing
    // load either. It returns a done handle whose error names the config as package, dot, asset.
    IConfigHandle* sync = Track(manager->LoadConfig<ItemTable>("main", "items"));
    EXPECT_TRUE(sync->IsDone());
    EXPECT_EQ(sync->Error(), "Config 'main.items' is being loaded asynchronously.");
    EXPECT_FALSE(sync->Data());
    EXPECT_THAT(helper->syncLoads, IsEmpty());

    helper->Succeed(0, helper->tables["items"]);
    EXPECT_THAT(completed, ElementsAre("waiting: items"));
    EXPECT_EQ(Kind(sync), "none") << "the pending load completes only its own waiters";
}

TEST_F(ConfigManagerTest, ReleasingOneWaiterLeavesTheOthersWaiting) {
    IConfigHandle* kept = Track(manager->LoadConfigAsync<ItemTable>("main", "items"));
    IConfigHandle* dropped = Track(manager->LoadConfigAsync<ItemTable>("main", "items"));
    Watch(kept, "kept");
    Watch(dropped, "dropped");
    // One of two waiters leaves before the answer. Its callback must not run, yet the load goes on
    // for the other one and its table is still cached.
    dropped->Release();
    helper->Succeed(0, helper->tables["items"]);
    EXPECT_THAT(completed, ElementsAre("kept: items"));
    EXPECT_EQ(manager->GetConfig<ItemTable>("main", "items"), items);
}

TEST_F(ConfigManagerTest, ReleasingTheLastWaiterDropsTheComingResult) {
    Track(manager->LoadConfigAsync<ItemTable>("main", "items"))->Release();
    // The helper still answers, but nobody waits any more: the table is neither resolved nor
    // cached, as the zero count and the null lookup show.
    helper->Succeed(0, helper->tables["items"]);
    EXPECT_EQ(manager->GetConfig<ItemTable>("main", "items"), nullptr);
    EXPECT_EQ(items->resolved, 0);

    // A request while the dropped load is still pending joins it instead.
    Track(manager->LoadConfigAsync<ItemTable>("main", "items"))->Release();
    IConfigHandle* again = Track(manager->LoadConfigAsync<ItemTable>("main", "items"));
    // Request 0 is the load answered above and request 1 the one just dropped. The third call adds
    // no request, since it takes over request 1 and receives its answer.
    ASSERT_EQ(helper->requests.size(), 2u);
    Watch(again, "again");
    helper->Succeed(1, helper->tables["items"]);
    EXPECT_THAT(completed, ElementsAre("again: items"));
    EXPECT_EQ(manager->GetConfig<ItemTable>("main", "items"), items);
}

// Waiters complete in the order c, b, a. The throw on c comes first and the one on a last, so
// "first" is what reaches the helper's caller, and only after the remaining callbacks and waiters
// had their turn.
TEST_F(ConfigManagerTest, AThrowingCallbackDoesNotKeepOtherWaitersWaiting) {
    IConfigHandle* a = Track(manager->LoadConfigAsync<ItemTable>("main", "items"));
    IConfigHandle* b = Track(manager->LoadConfigAsync<ItemTable>("main", "items"));
    IConfigHandle* c = Track(manager->LoadConfigAsync<ItemTable>("main", "items"));
    Watch(a, "a");
    a->AddCompleted([](IConfigHandle*) { throw std::runtime_error("second"); });
    c->AddCompleted([](IConfigHandle*) { throw std::runtime_error("first"); });
    Watch(c, "c");
    Watch(b, "b");
    EXPECT_EQ(MessageOf<std::runtime_error>([&] { helper->Succeed(0, helper->tables["items"]); }), "first");
    EXPECT_THAT(completed, ElementsAre("c: items", "b: items", "a: items"));
    EXPECT_TRUE(a->IsDone() && b->IsDone() && c->IsDone());
}

TEST_F(ConfigManagerTest, CallbacksAfterOneThatReleasedOrRemovedThemAreNotCalled) {
    IConfigHandle* released = Track(manager->LoadConfigAsync<ItemTable>("main", "items"));
    IConfigHandle* kept = Track(manager->LoadConfigAsync<ItemTable>("main", "items"));
    Watch(released, "before");
    released->AddCompleted([](IConfigHandle* done) { done->Release(); });
    Watch(released, "after release");
    // Captured by reference because the token exists only once the later Watch call returns; the
    // removing callback reads it when it runs.
    IConfigHandle::CompletedToken removed = 0;
    kept->AddCompleted([&removed](IConfigHandle* done) { done->RemoveCompleted(removed); });
    removed = Watch(kept, "removed");
    Watch(kept, "kept");
    helper->Succeed(0, helper->tables["items"]);
    // The newer handle goes first: it removes "removed" before its turn and then records "kept".
    // The older one records "before" and is then released by its own callback, which cancels
    // "after release".
    EXPECT_THAT(completed, ElementsAre("kept: items", "before: items"));
}

// The exception has two destinations: it travels back through the success callback to the helper,
// and its message becomes the error the waiter sees.
TEST_F(ConfigManagerTest, AFailingResolveEndsTheWaitersWithItsError) {
    items->failResolve = true;
    IConfigHandle* handle = Track(manager->LoadConfigAsync<ItemTable>("main", "items"));
    Watch(handle, "h");
    EXPECT_THROW(helper->Succeed(0, helper->tables["items"]), std::runtime_error);
    EXPECT_THAT(completed, ElementsAre("h: dangling row 7"));
}

// A table has to leave no trace in the cache when its references fail to resolve, or later
// requests would get it half finished. Both load paths run through the same check.
TEST_F(ConfigManagerTest, ATableThatFailedToResolveIsLoadedAgain) {
    const std::vector<std::pair<const char*, std::function<void()>>> failures = {
        {"synchronous", [&] { EXPECT_THROW(manager->LoadConfig<ItemTable>("main", "items"), std::runtime_error); }},
        {"asynchronous",
         [&] {
             IConfigHandle* failed = Track(manager->LoadConfigAsync<ItemTable>("main", "items"));
             // The newest request is the one to answer, since answered requests of the round
             // before are still in the list.
             EXPECT_THROW(helper->Succeed(helper->requests.size() - 1, helper->tables["items"]), std::runtime_error);
             EXPECT_EQ(failed->Error(), "dangling row 7");
             EXPECT_FALSE(failed->Data());
         }},
    };
    for (const auto& [name, fail] : failures) {
        SCOPED_TRACE(name);
        items->failResolve = true;
        fail();
        EXPECT_EQ(manager->GetConfig<ItemTable>("main", "items"), nullptr);

        items->failResolve = false;
        // Remembers the index the next request will get: 0 in the synchronous round, and 2 in the
        // asynchronous one, after one request from the first round and the failed one.
        const std::size_t requests = helper->requests.size();
        IConfigHandle* later = Track(manager->LoadConfigAsync<ItemTable>("main", "items"));
        EXPECT_FALSE(later->IsDone()) << "not served from the cache";
        ASSERT_EQ(helper->requests.size(), requests + 1);
        helper->Succeed(requests, helper->tables["items"]);
        EXPECT_EQ(Kind(later), "items");
        EXPECT_EQ(later->Error(), "");
        // Empties the cache between rounds. Otherwise the next round would be served the resolved
        // table and its failure would never happen.
        manager->ReleaseConfig(items);
    }
}

// If the failed start left its entry pending, the second call would join a load that nobody will
// ever answer. The new request proves that the entry was removed along with the handle.
TEST_F(ConfigManagerTest, ALoadThatCannotStartLeavesNothingPending) {
    helper->failToStart = true;
    EXPECT_THROW(manager->LoadConfigAsync<ItemTable>("main", "items"), std::runtime_error);
    EXPECT_EQ(HandlesInUse(), 0);
    helper->failToStart = false;
    IConfigHandle* handle = Track(manager->LoadConfigAsync<ItemTable>("main", "items"));
    EXPECT_EQ(helper->requests.size(), 1u) << "a new load starts";
    EXPECT_FALSE(handle->IsDone());
}

// The answer arrives while LoadConfigAsync is still running, so the waiter has to be in place
// before the helper is called.
TEST_F(ConfigManagerTest, AHelperThatAnswersAtOnceGivesADoneHandle) {
    helper->answerAtOnce = true;
    IConfigHandle* handle = Track(manager->LoadConfigAsync<ItemTable>("main", "items"));
    EXPECT_TRUE(handle->IsDone());
    EXPECT_EQ(Kind(handle), "items");
}

// Joined with a dot, both pairs give "a.b.c". Pending loads are matched on that joined name, so
// the second request waits on the first one's load and the single answer must complete both.
TEST_F(ConfigManagerTest, NamesThatFormTheSameFullNameShareTheLoad) {
    IConfigHandle* first = Track(manager->LoadConfigAsync<ItemTable>("a.b", "c"));
    IConfigHandle* second = Track(manager->LoadConfigAsync<ItemTable>("a", "b.c"));
    ASSERT_EQ(helper->requests.size(), 1u);
    helper->Succeed(0, helper->tables["items"]);
    EXPECT_TRUE(first->IsDone());
    EXPECT_TRUE(second->IsDone()) << "no waiter is left behind";
}

// Shutdown completes pending handles with an error instead of leaving their owners waiting. It
// does not take the handles away: they stay valid until released. TearDown calls Shutdown again
// afterwards.
TEST_F(ConfigManagerTest, ShutdownEndsTheWaitingHandles) {
    IConfigHandle* handle = Track(manager->LoadConfigAsync<ItemTable>("main", "items"));
    Watch(handle, "h");
    FrameworkManager::Shutdown();
    EXPECT_EQ(helper->destroyed, 1);
    EXPECT_THAT(completed, ElementsAre("h: ConfigManager has shut down."));
    EXPECT_TRUE(handle->IsValid()) << "the owner still releases it";
    handle->Release();
    EXPECT_FALSE(handle->IsValid());
}

TEST_F(ConfigManagerTest, RemovedCallbacksAreNotCalled) {
    IConfigHandle* handle = Track(manager->LoadConfigAsync<ItemTable>("main", "items"));
    auto token = Watch(handle, "lambda");
    int calls = 0;
    struct Counter {
        int* calls;
        void OnCompleted(IConfigHandle*) { ++*calls; }
    } counter{&calls};
    // A bound delegate can be removed by passing the same delegate again, while a lambda has to be
    // removed by the token AddCompleted returned.
    const auto handler = MakeDelegate<&Counter::OnCompleted>(&counter);
    handle->AddCompleted(handler);
    handle->RemoveCompleted(handler);
    handle->RemoveCompleted(token);
    helper->Succeed(0, helper->tables["items"]);
    EXPECT_THAT(completed, IsEmpty());
    EXPECT_EQ(calls, 0);
    // Adding the same delegate to the finished handle calls it at once, so the zero above came
    // from the removal and not from a handler that cannot run.
    handle->AddCompleted(handler);
    EXPECT_EQ(calls, 1);
}

// Data is read before Release, because the handle gives up its table when it goes back to the
// pool. The caller must keep `out` alive until the task is done.
Task<> LoadAndRead(IConfigManager* manager, std::shared_ptr<ItemTable>* out) {
    IConfigHandle* handle = manager->LoadConfigAsync<ItemTable>("main", "items");
    co_await handle->Task();
    *out = handle->Data().As<ItemTable>();
    handle->Release();
}

TEST_F(ConfigManagerTest, ACoroutineAwaitsTheHandle) {
    std::shared_ptr<ItemTable> read;
    Task<> task = LoadAndRead(manager, &read);
    // The coroutine has already run up to its co_await by now, so its request is recorded. Succeed
    // then resumes it, and its last statements run before Succeed returns.
    EXPECT_FALSE(task.IsDone());
    helper->Succeed(0, helper->tables["items"]);
    EXPECT_TRUE(task.IsDone());
    EXPECT_EQ(read, items);
    EXPECT_EQ(HandlesInUse(), 0) << "the coroutine released its handle while it was being completed";
}

Task<> AwaitValidity(IConfigHandle* handle, bool* validAfter) {
    co_await handle->Task();
    *validAfter = handle->IsValid();
}

// Releasing a pending handle must not strand a coroutine that awaits it: the coroutine resumes
// before Release returns and finds the handle invalid. The flag starts as true so that the false
// can only come from the resumed code.
TEST_F(ConfigManagerTest, ReleasingAnAwaitedHandleResumesItsAwaiter) {
    IConfigHandle* handle = Track(manager->LoadConfigAsync<ItemTable>("main", "items"));
    bool validAfter = true;
    Task<> task = AwaitValidity(handle, &validAfter);
    handle->Release();
    EXPECT_TRUE(task.IsDone());
    EXPECT_FALSE(validAfter);
}

// A routine in the engine's style: it starts a load, waits on the handle's
// step object, then reads the table.
class LoadRoutine : public IRoutine {
public:
    explicit LoadRoutine(IConfigManager* manager) : mManager(manager) {}
    // Has two stages told apart by mHandle. The first call starts the load and asks to be run
    // again; the second takes the load as finished, so the driver must exhaust Current() before
    // calling it.
    bool MoveNext() override {
        if (mHandle == nullptr) {
            mHandle = mManager->LoadConfigAsync<ItemTable>("main", "items");
            return true;
        }
        table = mHandle->Data().As<ItemTable>();
        mHandle->Release();
        return false;
    }
    IRoutine* Current() const override { return mHandle ? mHandle->GetEnumerator() : nullptr; }

    std::shared_ptr<ItemTable> table;

private:
    IConfigManager* mManager;
    IConfigHandle* mHandle = nullptr;
};

// The first MoveNext starts the load before the loop. Frames 1 to 3 stop at the waiting step
// object, the answer comes in frame 4, and the same frame lets the routine finish, giving frames
// 4. The limit of ten keeps a handle that never ends from hanging the test.
TEST_F(ConfigManagerTest, APolledRoutineWaitsForTheHandle) {
    LoadRoutine routine(manager);
    bool running = routine.MoveNext();
    int frames = 0;
    for (int frame = 1; frame <= 10 && running; ++frame) {
        if (frame == 4) helper->Succeed(0, helper->tables["items"]);
        IRoutine* wait = routine.Current();
        if (wait != nullptr && wait->MoveNext()) continue;
        running = routine.MoveNext();
        frames = frame;
    }
    EXPECT_FALSE(running);
    EXPECT_EQ(frames, 4);
    EXPECT_EQ(routine.table, items);
}

}  // namespace Framework::Config::ConfigTest
