/*
 * Runs a scene manager through the framework's own update pass against hand-moved asset loads, and
 * checks what reaches them and in which order. Scene requests travel from the manager to the fake
 * assets, which hand back a load that the test advances and finishes itself. The fakes, the
 * recording scene helper and the callbacks append to one shared log, so a single list shows who
 * acted first. A case calls Ready before it loads, then Tick for each update it needs, because a
 * request starts in an update and not in the call that makes it.
 */
#include "framework/scene/SceneManager.h"

#include "framework/FrameworkTypes.h"
#include "framework/asset/IAssetSceneOpHandle.h"
#include "framework/module/FrameworkManager.h"
#include "support/FakeAssetHelper.h"
#include "support/Throws.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace Framework::Scene::SceneManagerTest {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Testing::MessageOf;

// Points at the running fixture's log, so that fakes called from deep inside the manager can write
// to it. It is null outside SetUp and TearDown, and no fake that logs may be called then.
std::vector<std::string>* gLog = nullptr;

// A scene load the test moves along by hand, as an engine scene load goes:
// a suspended one stops at 0.9.
class DrivenSceneHandle final : public Asset::AssetHandle, public Asset::IAssetSceneOpHandle, public IRoutine {
public:
    DrivenSceneHandle(std::string package, std::string name, SharedObject userData)
        : mPackage(std::move(package)), mName(std::move(name)), mUserData(std::move(userData)) {}

    const std::string& PackageName() const override { return mPackage; }
    const std::string& AssetName() const override { return mName; }
    const std::string& Error() const override { return mError; }
    float Progress() const override { return progress; }
    bool IsDone() const override { return mDone.IsDone(); }
    bool IsValid() const override { return valid; }
    Completion<> Task() const override { return mDone; }
    // A handler added after the end runs at once and is not stored, so it cannot miss the
    // completion.
    void AddCompleted(CompletedHandler handler) override {
        if (IsDone()) {
            handler(this);
            return;
        }
        mCompleted.Add(handler);
    }
    void RemoveCompleted(CompletedHandler handler) override { mCompleted.Remove(handler); }
    // Only marks the handle. SceneAssets still owns the object, so a test can read the flags after
    // the manager has let go of it.
    void Release() override {
        gLog->push_back("release " + mName);
        valid = false;
        released = true;
    }
    const SharedObject& GetObject() const override { return mNone; }
    const SharedObject& UserData() const override { return mUserData; }
    SharedObject GetSubAssetObject(const Type&, std::string_view) const override { return {}; }
    std::vector<SharedObject> GetSubAssetObjects(const Type&) const override { return {}; }
    IRoutine* GetEnumerator() override { return this; }
    // Logs the request but moves neither progress nor the completion; a test has to call Finish to
    // end the load.
    bool UnSuspend() override {
        gLog->push_back("unsuspend " + mName);
        return true;
    }
    void Activate() override { gLog->push_back("activate " + mName); }
    bool MoveNext() override { return !IsDone(); }

    // Error and progress are set before the task and the handlers run, so whoever is told of the
    // end reads final values. Progress becomes 1 for a failed load too; only the error text tells
    // the two apart.
    void Finish(std::string error = {}) {
        mError = std::move(error);
        progress = 1;
        mDone.TrySetResult();
        mCompleted.Invoke(this);
    }

    float progress = 0;
    bool valid = true;
    bool released = false;

private:
    std::string mPackage, mName, mError;
    SharedObject mUserData, mNone;
    Completion<> mDone;
    MulticastDelegate<void(Asset::AssetHandle*)> mCompleted;
};

class SceneAssets final : public Testing::FakeAssetHelper {
public:
    // The attempt is logged before the refusal check, so a refused scene appears in the log but
    // adds no entry to loads.
    Asset::AssetHandle* LoadSceneAsync(std::string_view packageName, std::string_view assetName,
                                       LoadSceneMode mode, bool suspendLoad, SharedObject userData) override {
        gLog->push_back("load " + std::string(assetName) + (mode == LoadSceneMode::Single ? " single" : " additive") +
                        (suspendLoad ? " suspended" : ""));
        if (assetName == refused) throw FrameworkException("cannot load " + std::string(assetName));
        loads.push_back(std::make_unique<DrivenSceneHandle>(std::string(packageName), std::string(assetName),
                                                            std::move(userData)));
        // The raw pointer survives later loads: when the vector grows it moves the unique_ptrs,
        // not the handles they own.
        return loads.back().get();
    }
    // Needs at least one started load, so a Tick must have carried a request this far first.
    DrivenSceneHandle& Last() { return *loads.back(); }
    std::vector<std::unique_ptr<DrivenSceneHandle>> loads;
    std::string refused;  // a scene whose load raises
};

class RecordingHelper final : public ISceneHelper {
public:
    void StartScene(ISceneHandle* handle) override { gLog->push_back("start " + handle->Name()); }
    void SetActiveScene(ISceneHandle* handle) override { gLog->push_back("active " + handle->Name()); }
    void Destroy() override { gLog->push_back("destroy helper"); }
};

// Counts calls and notes whether the task was done at each.
struct Callback {
    void OnCompleted(ISceneHandle* handle) {
        ++calls;
        taskDone = handle->Task().IsDone();
        gLog->push_back(tag + " " + handle->Name());
    }
    // The delegate is bound to this object's address, so the Callback must stay alive and in place
    // until the handle has called it.
    ISceneHandle::CompletedHandler Handler() { return MakeDelegate<&Callback::OnCompleted>(this); }
    std::string tag = "completed";
    int calls = 0;
    bool taskDone = false;
};

class SceneManagerTest : public ::testing::Test {
protected:
    // The log is connected before anything that could write to it, and the types are registered
    // before the managers are created. InitDone is left to Ready, so that a case can also look at
    // the state before it.
    void SetUp() override {
        gLog = &log;
        RegisterFrameworkTypes();
        assetManager = FrameworkManager::CreateManager<Asset::IAssetManager>();
        scenes = FrameworkManager::CreateManager<ISceneManager>();
        ASSERT_NE(scenes, nullptr);
        assets = std::make_shared<SceneAssets>();
        packages = std::make_shared<Testing::FakePackageHelper>();
        // Gives "town" a package for the loads that pass only a scene name. No other name is
        // entered here.
        packages->packageOfAsset["town"] = "world";
        assetManager->Init(assets, packages, Asset::PlayMode::EditorSimulateMode, "");
        scenes->SetSceneHelper(std::make_shared<RecordingHelper>());
    }
    void TearDown() override {
        // Runs while gLog is still set, because shutting down makes the scene helper log its own
        // destruction. Clearing the pointer first would turn that entry into a write through null.
        FrameworkManager::Shutdown();
        gLog = nullptr;
    }
    void Ready() { FrameworkManager::InitDone(); }
    void Tick() { FrameworkManager::Update(0.016f, 0.016f, ++frame); }

    // Loads a Single scene and runs it to its end.
    ISceneManager::HandlePtr LoadedMain(std::string_view name) {
        auto handle = scenes->LoadSceneAsync(std::string_view("world"), name, SharedObject());
        Tick();
        assets->Last().Finish();
        return handle;
    }

    std::vector<std::string> log;
    Asset::IAssetManager* assetManager = nullptr;
    ISceneManager* scenes = nullptr;
    std::shared_ptr<SceneAssets> assets;
    std::shared_ptr<Testing::FakePackageHelper> packages;
    int frame = 0;
};

TEST_F(SceneManagerTest, IsAnUpdateModuleOfPriorityZero) {
    auto* module = dynamic_cast<FrameworkModule*>(scenes);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->GetType()->FullName(), "Framework.Scene.SceneManager");
    EXPECT_EQ(module->Priority(), 0);
    EXPECT_NE(dynamic_cast<IUpdateModule*>(scenes), nullptr);
}

// Loads and calls by name need the asset manager and raise without it. Null handles are ignored,
// and the two queries answer with false and an empty list.
TEST_F(SceneManagerTest, CallsBeforeInitDoneRaiseExceptTheListedOnes) {
    const std::string undefined = "AssetManager is undefined.";
    EXPECT_EQ(MessageOf([&] { scenes->LoadSceneAsync("world", "town", LoadSceneMode::Addtive, false, {}); }),
              undefined);
    EXPECT_EQ(MessageOf([&] { scenes->LoadSceneAsync("town", LoadSceneMode::Single, {}); }), undefined);
    EXPECT_EQ(MessageOf([&] { scenes->UnloadScene("town"); }), undefined);
    EXPECT_EQ(MessageOf([&] { scenes->UnSuspend("town"); }), undefined);
    EXPECT_EQ(MessageOf([&] { scenes->SetActiveScene("town"); }), undefined);
    EXPECT_NO_THROW(scenes->UnloadScene(ISceneManager::HandlePtr()));
    // The cast picks the overload that takes a handle; a bare nullptr would not say whether a
    // handle or a name is meant.
    EXPECT_NO_THROW(scenes->SetActiveScene(static_cast<ISceneHandle*>(nullptr)));
    EXPECT_FALSE(scenes->IsLoaded("town"));
    EXPECT_THAT(scenes->GetAllLoadedSceneInfo(), IsEmpty());
}

// An unknown name gives a null handle and no exception, so callers have to test the result. The
// log stays empty because no update has run.
TEST_F(SceneManagerTest, NameOnlyLoadsLookUpThePackageAndReturnNoneForAnUnknownOne) {
    Ready();
    auto town = scenes->LoadSceneAsync("town", true, SharedObject());
    ASSERT_NE(town, nullptr);
    EXPECT_EQ(town->PackageName(), "world");
    EXPECT_TRUE(town->SuppendedLoad());
    EXPECT_TRUE(town->IsMainScene());
    EXPECT_EQ(scenes->LoadSceneAsync("nowhere", SharedObject()), nullptr);
    EXPECT_THAT(log, IsEmpty());
}

TEST_F(SceneManagerTest, TwoAdditiveLoadsOfOneFrameStartTogetherNextUpdateInOrder) {
    Ready();
    auto a = scenes->LoadSceneAsync("world", "a", LoadSceneMode::Addtive, {});
    auto b = scenes->LoadSceneAsync("world", "b", LoadSceneMode::Addtive, {});
    EXPECT_THAT(log, IsEmpty());
    EXPECT_EQ(a->Progress(), 0);
    EXPECT_FALSE(a->IsDone());
    Tick();
    EXPECT_THAT(log, ElementsAre("load a additive", "load b additive"));
    EXPECT_EQ(a->AssetHandle(), assets->loads[0].get());
    EXPECT_EQ(b->AssetHandle(), assets->loads[1].get());
    // The user data passed to the asset load is the scene handle itself, which links a finished
    // load back to its request.
    EXPECT_EQ(assets->loads[0]->UserData().As<ISceneHandle>(), a);
}

// The task hook is added before the load starts and the callback after, yet both run before
// StartScene. Code waiting on the handle can therefore finish its work before the scene is
// started.
TEST_F(SceneManagerTest, CallersCallbacksAndTaskFinishBeforeStartScene) {
    Ready();
    auto town = scenes->LoadSceneAsync("world", "town", LoadSceneMode::Addtive, {});
    Callback callback;
    town->Task().OnCompleted([&](const Completion<>&) { gLog->push_back("task"); });
    Tick();
    town->AddCompleted(callback.Handler());
    EXPECT_FALSE(scenes->IsLoaded("town"));
    EXPECT_TRUE(town->GetEnumerator()->MoveNext());
    assets->Last().Finish();
    EXPECT_THAT(log, ElementsAre("load town additive", "task", "completed town", "start town"));
    // The flag was read inside the callback, so it shows the task was already done when the
    // handler ran, not merely by the end of the test.
    EXPECT_TRUE(callback.taskDone);
    EXPECT_TRUE(scenes->IsLoaded("town"));
    EXPECT_FALSE(town->GetEnumerator()->MoveNext());
    // Late callbacks run at once.
    Callback late{"late"};
    town->AddCompleted(late.Handler());
    EXPECT_EQ(log.back(), "late town");
}

TEST_F(SceneManagerTest, AFailedLoadKeepsItsErrorAndSkipsStartScene) {
    Ready();
    auto town = scenes->LoadSceneAsync("world", "town", LoadSceneMode::Addtive, {});
    Tick();
    assets->Last().Finish("no such scene");
    EXPECT_EQ(town->Error(), "no such scene");
    EXPECT_THAT(log, ElementsAre("load town additive"));
    // A failed scene stays in the list with the Error status; failing does not remove it.
    ASSERT_EQ(scenes->GetAllLoadedSceneInfo().size(), 1u);
    EXPECT_EQ(scenes->GetAllLoadedSceneInfo()[0].Status(), SceneStatus::Error);
}

// The exception for b is caught within the pass and becomes its error text, so c still starts in
// the same update.
TEST_F(SceneManagerTest, ALoadThatRaisesFailsAloneAndTheOthersOfThePassStart) {
    Ready();
    assets->refused = "b";
    auto a = scenes->LoadSceneAsync("world", "a", LoadSceneMode::Addtive, {});
    auto b = scenes->LoadSceneAsync("world", "b", LoadSceneMode::Addtive, {});
    auto c = scenes->LoadSceneAsync("world", "c", LoadSceneMode::Addtive, {});
    Tick();
    EXPECT_THAT(log, ElementsAre("load a additive", "load b additive", "load c additive"));
    EXPECT_TRUE(b->IsDone());
    EXPECT_EQ(b->Error(), "cannot load b");
    // Only a and c got a handle, so c sits at index 1 although it was the third request.
    ASSERT_EQ(assets->loads.size(), 2u);
    EXPECT_EQ(c->AssetHandle(), assets->loads[1].get());
    assets->loads[1]->Finish();
    EXPECT_TRUE(scenes->IsLoaded("c"));
    EXPECT_EQ(log.back(), "start c");
    EXPECT_FALSE(a->IsDone());
}

// A Single load needs three updates when a scene is present: the first marks "old" as unloading,
// the second releases it, the third starts "next". The additive request made before it never
// reaches the assets and ends with an error.
TEST_F(SceneManagerTest, ASingleLoadReplacesLoadedScenesAndFailsTheRequestsBeforeIt) {
    Ready();
    auto old = LoadedMain("old");
    // Drops the load and start entries of "old", so the checks below see only the replacement.
    log.clear();
    auto dropped = scenes->LoadSceneAsync("world", "extra", LoadSceneMode::Addtive, {});
    auto next = scenes->LoadSceneAsync("world", "next", LoadSceneMode::Single, {});
    Callback droppedCallback{"dropped"};
    dropped->AddCompleted(droppedCallback.Handler());

    Tick();  // queues the loaded scene for release
    EXPECT_THAT(log, IsEmpty());
    const auto& infos = scenes->GetAllLoadedSceneInfo();
    ASSERT_EQ(infos.size(), 3u);
    EXPECT_EQ(infos[0].SceneName(), "old");
    EXPECT_EQ(infos[0].Status(), SceneStatus::UnLoading);
    EXPECT_EQ(infos[1].SceneName(), "next");  // pending loads, last first
    EXPECT_EQ(infos[2].SceneName(), "extra");
    EXPECT_EQ(infos[2].Status(), SceneStatus::Loading);

    Tick();  // releases it
    EXPECT_THAT(log, ElementsAre("release old"));
    // The caller still holds the scene handle, but its link to the released asset is gone.
    EXPECT_EQ(old->AssetHandle(), nullptr);

    Tick();  // starts the Single request only
    // The superseded request is told of its failure after the Single load has started, hence the
    // last place in the log.
    EXPECT_THAT(log, ElementsAre("release old", "load next single", "dropped extra"));
    EXPECT_TRUE(dropped->IsDone());
    EXPECT_EQ(dropped->Error(), SceneManager::SupersededError);
    // The task ends as well, so code waiting on the dropped request does not wait for ever.
    EXPECT_TRUE(dropped->Task().IsDone());
    EXPECT_FALSE(dropped->GetEnumerator()->MoveNext());
    EXPECT_EQ(droppedCallback.calls, 1);
    EXPECT_EQ(dropped->AssetHandle(), nullptr);
}

// The release arrives while the request is still queued, so neither a load nor a release is
// logged, and the entry leaves the list.
TEST_F(SceneManagerTest, UnloadBeforeStartCancelsWithoutAnyAssetCall) {
    Ready();
    auto town = scenes->LoadSceneAsync("world", "town", LoadSceneMode::Addtive, {});
    town->Release();
    Tick();
    Tick();
    EXPECT_THAT(log, IsEmpty());
    EXPECT_THAT(scenes->GetAllLoadedSceneInfo(), IsEmpty());
}

// At 0.5 the suspended load cannot be let go yet, so its release waits and holds back "later" as
// well. At 0.9 one update lifts the suspension and then releases it, in that order; the next
// update starts "later".
TEST_F(SceneManagerTest, ASuspendedLoadReleasedEarlyBlocksLoadsUntilItCanBeLetGo) {
    Ready();
    auto town = scenes->LoadSceneAsync("world", "town", LoadSceneMode::Addtive, true, {});
    Tick();
    DrivenSceneHandle& load = assets->Last();
    load.progress = 0.5f;
    scenes->UnloadScene("town");
    // The returned handle is dropped on purpose: the manager keeps the request itself, and it
    // still starts at the end.
    scenes->LoadSceneAsync("world", "later", LoadSceneMode::Addtive, {});
    Tick();
    Tick();
    EXPECT_THAT(log, ElementsAre("load town additive suspended"));
    load.progress = 0.9f;
    Tick();
    EXPECT_THAT(log, ElementsAre("load town additive suspended", "unsuspend town", "release town"));
    Tick();
    EXPECT_EQ(log.back(), "load later additive");
}

// Progress stays at 0 here, so it is the lost validity alone that ends the wait. The sequence is
// the same as at 0.9: unsuspend, then release.
TEST_F(SceneManagerTest, ASuspendedLoadThatTurnsInvalidIsLetGoToo) {
    Ready();
    auto town = scenes->LoadSceneAsync("world", "town", LoadSceneMode::Addtive, true, {});
    Tick();
    town->Release();
    Tick();
    EXPECT_THAT(log, ElementsAre("load town additive suspended"));
    assets->Last().valid = false;
    Tick();
    EXPECT_THAT(log, ElementsAre("load town additive suspended", "unsuspend town", "release town"));
}

TEST_F(SceneManagerTest, SuspendedStatusAndUnSuspendByName) {
    Ready();
    auto town = scenes->LoadSceneAsync("world", "town", LoadSceneMode::Addtive, true, {});
    Tick();
    EXPECT_FALSE(town->CanUnSuppended());
    // Returns true although the load is not ready, and nothing is passed on to it, as the
    // unchanged log shows. Only from 0.9 does the call reach the asset handle.
    EXPECT_TRUE(scenes->UnSuspend("town"));
    EXPECT_THAT(log, ElementsAre("load town additive suspended"));
    assets->Last().progress = 0.9f;
    EXPECT_EQ(scenes->GetAllLoadedSceneInfo()[0].Status(), SceneStatus::Suppended);
    EXPECT_TRUE(scenes->UnSuspend("world", "town"));
    EXPECT_EQ(log.back(), "unsuspend town");
    town->ActivateScene();
    EXPECT_EQ(log.back(), "activate town");
}

// The list keeps its address and is refilled, so a reference taken earlier shows the new content.
// A caller that needs a snapshot has to copy it.
TEST_F(SceneManagerTest, InfoListIsOneCachedList) {
    Ready();
    const auto* first = &scenes->GetAllLoadedSceneInfo();
    LoadedMain("town");
    const auto& second = scenes->GetAllLoadedSceneInfo();
    EXPECT_EQ(first, &second);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].Status(), SceneStatus::Loaded);
    EXPECT_TRUE(second[0].IsMainScene());
}

TEST_F(SceneManagerTest, SetActiveSceneOnlyForDoneHandles) {
    Ready();
    auto town = scenes->LoadSceneAsync("world", "town", LoadSceneMode::Addtive, {});
    Tick();
    // The load is still running, so the request is dropped without an error and is not remembered
    // for later.
    scenes->SetActiveScene("town");
    EXPECT_THAT(log, ElementsAre("load town additive"));
    assets->Last().Finish();
    scenes->SetActiveScene("world", "town");
    EXPECT_EQ(log.back(), "active town");
}

// No release was asked for, so shutting down logs only the helper's end and leaves the loaded
// scene alone.
TEST_F(SceneManagerTest, ShutdownDestroysTheHelperWithoutUnloading) {
    Ready();
    LoadedMain("town");
    log.clear();
    FrameworkManager::Shutdown();
    EXPECT_THAT(log, ElementsAre("destroy helper"));
}

// No Tick follows the two releases, so Shutdown itself has to carry them out, and before the
// helper goes. "harbour" never started and leaves no entry, which is also why Last is still the
// load of "town".
TEST_F(SceneManagerTest, ShutdownCarriesOutTheReleasesAskedFor) {
    Ready();
    auto town = LoadedMain("town");
    auto queued = scenes->LoadSceneAsync(std::string_view("world"), "harbour", LoadSceneMode::Addtive, false, {});
    town->Release();
    queued->Release();
    log.clear();
    FrameworkManager::Shutdown();
    EXPECT_THAT(log, ElementsAre("release town", "destroy helper"));
    EXPECT_TRUE(assets->Last().released);
}

}  // namespace Framework::Scene::SceneManagerTest
