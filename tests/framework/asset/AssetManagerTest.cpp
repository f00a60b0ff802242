/*
 * Runs an asset manager, created through its interface by the framework manager, against fake
 * helpers that log calls as text. The fixture seeds one package, "main", with one asset, "hero". A
 * test then calls the manager either bare, to see which helper an operation asks for, or after
 * InitBoth, and compares the logged strings and the number of live handles. Loaded handles count
 * as live until they are released, so tests that load give them back by hand, through the manager,
 * or through the hold set that shutdown empties.
 */
#include "framework/asset/AssetManager.h"


#include "framework/FrameworkTypes.h"
#include "framework/module/FrameworkManager.h"
#include "framework/reference/ReferencePool.h"
#include "support/FakeAssetHelper.h"
#include "support/Throws.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Framework::Asset::AssetManagerTest {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Testing::FakeAssetHelper;
using Testing::FakeCompletion;
using Testing::FakePackageHelper;
using Testing::MessageOf;

// Two types related only through Object, so a handle to one that is read as the other must yield
// null. Villain also serves as user data, which keeps it distinct from the loaded asset.
class Hero : public Object {};
class Villain : public Object {};

// Gives each test its own manager and fakes. The fakes are filled here but not handed over, so a
// test can look at the manager before Init.
class AssetManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterFrameworkTypes();
        // SetUp runs before each test, but a function-local static is initialized once per
        // process, so the two type names are registered a single time.
        static const bool registered = [] {
            RegisterType<Hero>("Framework.Asset.AssetManagerTest.Hero");
            RegisterType<Villain>("Framework.Asset.AssetManagerTest.Villain");
            return true;
        }();
        (void)registered;
        manager = FrameworkManager::CreateManager<IAssetManager>();
        // A fatal failure here makes gtest skip the test body, so no test goes on to dereference a
        // null manager.
        ASSERT_NE(manager, nullptr);
        FrameworkManager::InitDone();
        assets = std::make_shared<FakeAssetHelper>();
        packages = std::make_shared<FakePackageHelper>();
        hero = std::make_shared<Hero>();
        assets->Add("main", "hero", SharedObject::Make(hero));
        // This entry is what lets a load by name alone resolve "hero" to "main". "ghost" has no
        // entry, so name-only calls for it find no package.
        packages->packageOfAsset["hero"] = "main";
        packages->versions["main"] = "1.0.4";
    }
    // The hold-set test has already shut the framework down when this runs, so Shutdown has to
    // tolerate a second call.
    void TearDown() override { FrameworkManager::Shutdown(); }

    // The fake logs two entries for this: first the sync-load flag, then Init with the mode as a
    // number (2 here) and the url. Tests that check the whole log must count or skip both.
    void InitBoth() { manager->Init(assets, packages, PlayMode::HostPlayMode, "http://127.0.0.1:1/cdn"); }

    // Obtained from FrameworkManager and not deleted here. No test touches it after calling
    // Shutdown.
    IAssetManager* manager = nullptr;
    // The fixture keeps its own share of the fake, so the log and the live handle count can still
    // be read after the framework has shut down.
    std::shared_ptr<FakeAssetHelper> assets;
    std::shared_ptr<FakePackageHelper> packages;
    // Kept so that a test can check that a handle returns this very object and not just some Hero.
    std::shared_ptr<Hero> hero;
};

TEST_F(AssetManagerTest, IsCreatedByItsInterfaceWithItsPriorityAndTracksNoHandles) {
    auto* module = dynamic_cast<FrameworkModule*>(manager);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->GetType()->FullName(), "Framework.Asset.AssetManager");
    EXPECT_EQ(module->Priority(), -9);
    EXPECT_EQ(manager->UsingAssetHandle(), nullptr);
    EXPECT_EQ(manager->AssetHandleInfo(), "");
    InitBoth();
    // A full load and release before the second check shows that the null and empty answers do not
    // depend on the manager being unused.
    manager->LoadAssetSync<Hero>("hero").Get()->Release();
    EXPECT_EQ(manager->UsingAssetHandle(), nullptr);
    EXPECT_EQ(manager->AssetHandleInfo(), "");
}

// Each operation with neither helper, with only the package helper, and
// with only the asset helper installed.
TEST_F(AssetManagerTest, EachOperationNamesTheHelperItLacks) {
    constexpr const char* kAsset = "AssetHelper is invalid.";
    constexpr const char* kPackage = "PackageHelper is invalid.";
    // MessageOf returns this text when the call throws nothing, so success fits in the same
    // columns as the error messages.
    constexpr const char* kFine = "no exception";
    const Type& type = TypeOf<Hero>();
    // The three text columns follow the order of the runs below. A load by name alone reads
    // package, asset, package: it looks up the package first, so with only the package helper
    // installed it gets one step further and fails on the asset helper. A load that names its
    // package goes straight to the asset helper and reads asset, asset, fine.
    struct Case {
        const char* name;
        std::function<void(IAssetManager&)> call;
        const char* withNeither;
        const char* withPackageHelperOnly;
        const char* withAssetHelperOnly;
    };
    // Generic because the loads return different handle pointer types. When a load throws, its
    // argument is never produced and this is not called; when it succeeds, the handle must go back
    // or the live count at the end is not zero.
    const auto release = [](auto* handle) {
        if (handle != nullptr) handle->Release();
    };
    // Output parameter shared by the rows that need one. Those lambdas hold references to it, to
    // `type` and to `release`, so all three are declared before `cases` and outlive it.
    std::string text;
    const std::vector<Case> cases = {
        {"SetDecryptionHelper", [](IAssetManager& m) { m.SetDecryptionHelper(nullptr); }, kAsset, kAsset, kFine},
        {"SetHostServerUrl", [](IAssetManager& m) { m.SetHostServerUrl("a", "b"); }, kAsset, kAsset, kFine},
        {"ChangePlayMode", [](IAssetManager& m) { m.ChangePlayMode(PlayMode::WebPlayMode); }, kAsset, kAsset, kFine},
        {"InitPackage", [](IAssetManager& m) { m.InitPackage("main"); }, kAsset, kAsset, kFine},
        {"GetDefaultPackageName", [&](IAssetManager& m) { m.GetDefaultPackageName(text); }, kPackage, kFine,
         kPackage},
        {"IsValidPackageName", [](IAssetManager& m) { m.IsValidPackageName("main"); }, kPackage, kFine, kPackage},
        {"GetPackageVersion", [&](IAssetManager& m) { m.GetPackageVersion("main", text); }, kPackage, kFine,
         kPackage},
        {"GetPackageName", [](IAssetManager& m) { m.GetPackageName("hero"); }, kPackage, kFine, kPackage},
        {"LoadAssetSync<T>(package)", [&](IAssetManager& m) { release(m.LoadAssetSync<Hero>("main", "hero").Get()); },
         kAsset, kAsset, kFine},
        {"LoadAssetSync<T>", [&](IAssetManager& m) { release(m.LoadAssetSync<Hero>("hero").Get()); }, kPackage,
         kAsset, kPackage},
        {"LoadAssetAsync<T>(package)",
         [&](IAssetManager& m) { release(m.LoadAssetAsync<Hero>("main", "hero", {}).Get()); }, kAsset, kAsset, kFine},
        {"LoadAssetAsync<T>", [&](IAssetManager& m) { release(m.LoadAssetAsync<Hero>("hero", {}).Get()); }, kPackage,
         kAsset, kPackage},
        {"LoadAssetSync(type, package)", [&](IAssetManager& m) { release(m.LoadAssetSync(type, "main", "hero")); },
         kAsset, kAsset, kFine},
        {"LoadAssetSync(type)", [&](IAssetManager& m) { release(m.LoadAssetSync(type, "hero")); }, kPackage, kAsset,
         kPackage},
        {"LoadAssetAsync(type, package)",
         [&](IAssetManager& m) { release(m.LoadAssetAsync(type, "main", "hero", {})); }, kAsset, kAsset, kFine},
        {"LoadAssetAsync(type)", [&](IAssetManager& m) { release(m.LoadAssetAsync(type, "hero", {})); }, kPackage,
         kAsset, kPackage},
        {"LoadSubAssetSync<T>(package)",
         [&](IAssetManager& m) { release(m.LoadSubAssetSync<Hero>("main", "hero").Get()); }, kAsset, kAsset, kFine},
        {"LoadSubAssetSync<T>", [&](IAssetManager& m) { release(m.LoadSubAssetSync<Hero>("hero").Get()); }, kPackage,
         kAsset, kPackage},
        {"LoadSubAssetAsync<T>(package)",
         [&](IAssetManager& m) { release(m.LoadSubAssetAsync<Hero>("main", "hero", {}).Get()); }, kAsset, kAsset,
         kFine},
        {"LoadSubAssetAsync<T>", [&](IAssetManager& m) { release(m.LoadSubAssetAsync<Hero>("hero", {}).Get()); },
         kPackage, kAsset, kPackage},
        {"LoadSubAssetSync(type, package)",
         [&](IAssetManager& m) { release(m.LoadSubAssetSync(type, "main", "hero")); }, kAsset, kAsset, kFine},
        {"LoadSubAssetSync(type)", [&](IAssetManager& m) { release(m.LoadSubAssetSync(type, "hero")); }, kPackage,
         kAsset, kPackage},
        {"LoadSubAssetAsync(type, package)",
         [&](IAssetManager& m) { release(m.LoadSubAssetAsync(type, "main", "hero", {})); }, kAsset, kAsset, kFine},
        {"LoadSubAssetAsync(type)", [&](IAssetManager& m) { release(m.LoadSubAssetAsync(type, "hero", {})); },
         kPackage, kAsset, kPackage},
        {"LoadSceneAsync",
         [&](IAssetManager& m) { release(m.LoadSceneAsync("main", "hero", Scene::LoadSceneMode::Addtive, false, {})); },
         kAsset, kAsset, kFine},
        {"UnloadUnusedAssets", [](IAssetManager& m) { m.UnloadUnusedAssets("main"); }, kAsset, kAsset, kFine},
        {"UpdatePackageVersion", [](IAssetManager& m) { m.UpdatePackageVersion("main"); }, kAsset, kAsset, kFine},
        {"UpdatePackageManifest", [](IAssetManager& m) { m.UpdatePackageManifest("main", "1.0.5", false); }, kAsset,
         kAsset, kFine},
        {"DownloadPackage", [](IAssetManager& m) { m.DownloadPackage("main"); }, kAsset, kAsset, kFine},
        {"DownloadPackage(tags)", [](IAssetManager& m) { m.DownloadPackage(std::vector<std::string>{"a"}, "main"); },
         kAsset, kAsset, kFine},
        {"TryGetSpriteAssignedAtlasName",
         [&](IAssetManager& m) { m.TryGetSpriteAssignedAtlasName("main", "icon", text); }, kAsset, kAsset, kFine},
        {"ReleaseUnused", [](IAssetManager& m) { m.ReleaseUnused(); }, kAsset, kAsset, kFine},
    };

    // `member` is a pointer to one of the text columns, so the same rows can be checked against a
    // different expectation for each setup.
    const auto run = [&](const char* setup, auto member) {
        for (const Case& c : cases) {
            EXPECT_EQ(MessageOf([&] { c.call(*manager); }), c.*member) << c.name << " with " << setup;
        }
    };
    // Has to come before any Init, while the manager still has neither helper.
    run("neither helper", &Case::withNeither);

    // Init raises for the missing asset helper but has already taken the package helper by then.
    // The next run relies on that: GetPackageName, for example, changes from the package error to
    // no exception.
    EXPECT_EQ(MessageOf([&] { manager->Init(nullptr, packages, PlayMode::OfflinePlayMode, ""); }),
              "AssetHelper is invalid.");
    run("only the package helper", &Case::withPackageHelperOnly);

    // A null package helper is accepted without an error and replaces the one installed before, so
    // the package errors return in this last run.
    manager->Init(assets, nullptr, PlayMode::OfflinePlayMode, "");
    run("only the asset helper", &Case::withAssetHelperOnly);
    EXPECT_EQ(assets->LiveHandles(), 0);
}

TEST_F(AssetManagerTest, NameOnlyLoadsFindThePackageOrMakeNoHandle) {
    InitBoth();
    // Init has already written to the log, so the test compares its length before and after
    // instead of expecting it to be empty.
    const auto loadsBefore = assets->Calls().size();
    // One typed sync load, one async load by runtime type and one sub-asset load stand for the
    // name-only forms.
    for (const auto& load : std::vector<std::function<void()>>{
             [&] { manager->LoadAssetSync<Hero>("ghost"); },
             [&] { manager->LoadAssetAsync(TypeOf<Hero>(), "ghost", {}); },
             [&] { manager->LoadSubAssetAsync<Hero>("ghost", {}); },
         }) {
        EXPECT_EQ(MessageOf(load), "AssetPackage is invalid.");
    }
    // An unchanged log shows that the failure comes before the asset helper is asked for anything,
    // which is also why no handle can leak.
    EXPECT_EQ(assets->Calls().size(), loadsBefore);
    EXPECT_EQ(assets->LiveHandles(), 0);

    const auto typed = manager->LoadAssetSync<Hero>("hero");
    EXPECT_EQ(typed->PackageName(), "main");
    EXPECT_EQ(typed.AssetObject(), hero);
    // The handle is the same, only the requested type differs: the object is a Hero, so the
    // Villain view gives null instead of a wrongly typed pointer.
    EXPECT_EQ(IAssetHandle<Villain>(typed.Get()).AssetObject(), nullptr);
    manager->UnLoadAsset(typed);
    EXPECT_EQ(assets->LiveHandles(), 0);
    // Unloading the typed wrapper reaches the helper as an ordinary release of the handle
    // underneath.
    EXPECT_EQ(assets->Calls().back(), "Release main/hero");
}

// The handle's task, routine step and callbacks all end exactly when it is
// done, however the helper finishes the load.
TEST_F(AssetManagerTest, AsyncLoadsEndWhenTheHelperFinishesThem) {
    InitBoth();
    // The flags give the state right after the load and after one frame. Complete follows in every
    // row, so each must end up done.
    struct Case {
        FakeCompletion mode;
        bool doneAtOnce;
        bool doneAfterNextFrame;
        const char* error;
    };
    // In the NextFrame row the handle is pending after the load, done after one frame, and
    // Complete then changes nothing. OnDemand stays pending through the frame and ends only with
    // Complete.
    for (const Case& c : std::vector<Case>{
             {FakeCompletion::AtOnce, true, true, ""},
             {FakeCompletion::NextFrame, false, true, ""},
             {FakeCompletion::OnDemand, false, false, ""},
             {FakeCompletion::WithError, true, true, "load failed"},
         }) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        assets->SetCompletion(c.mode);
        const auto handle = manager->LoadAssetAsync<Hero>("hero", SharedObject::Make(std::make_shared<Villain>()));
        // The handler is bound to this object's address, so the counter has to outlive the
        // handle's use. Both end within the same loop pass.
        struct Counter {
            int calls = 0;
            void On(IAssetHandleBase*) { ++calls; }
        } counter;
        // In the AtOnce and WithError rows the load is already done here, so AddCompleted itself
        // has to run the callback for the first check to count one call.
        handle->AddCompleted(IAssetHandleBase::CompletedHandler::Bind<&Counter::On>(&counter));
        // MoveNext returns true while there is more to wait for, hence the negation. The count
        // must stay at exactly 1 however often a finished handle is checked again.
        const auto agree = [&](bool done) {
            EXPECT_EQ(handle->IsDone(), done);
            EXPECT_EQ(handle->Task().IsDone(), done);
            EXPECT_EQ(handle->GetEnumerator()->MoveNext(), !done);
            EXPECT_EQ(counter.calls, done ? 1 : 0);
        };
        agree(c.doneAtOnce);
        assets->NextFrame();
        agree(c.doneAfterNextFrame);
        assets->Complete();
        agree(true);
        EXPECT_EQ(handle->Error(), c.error);
        // The object must be the seeded hero when there is no error, and must not be when the load
        // failed.
        EXPECT_EQ(handle.AssetObject() == hero, std::string(c.error).empty());
        EXPECT_TRUE(handle->UserData().Is<Villain>());
        handle->Release();
    }
    EXPECT_EQ(assets->LiveHandles(), 0);
}

TEST_F(AssetManagerTest, HelperErrorsPassThroughAndLateErrorsStayOnTheHandle) {
    InitBoth();
    // Naming the package skips the lookup, so the request reaches the asset helper. An asset it
    // does not have comes back as a finished handle carrying the error text, not as an exception.
    AssetHandle* missing = manager->LoadAssetAsync(TypeOf<Hero>(), "other", "hero", {});
    ASSERT_NE(missing, nullptr);
    EXPECT_TRUE(missing->IsDone());
    EXPECT_EQ(missing->Error(), "no asset other/hero");
    // A failed load still produced a handle, and it is given back like any other.
    manager->UnLoadAsset(missing);
}

TEST_F(AssetManagerTest, IsAssetValidNeedsThePackageHelperFirst) {
    // Without a package helper all three forms raise the same message, which carries the asset
    // name. Even the empty package name, answered with false below, raises here.
    EXPECT_EQ(MessageOf([&] { manager->IsAssetValid("main", "hero"); }), "IsAssetValid: hero");
    EXPECT_EQ(MessageOf([&] { manager->IsAssetValid("hero"); }), "IsAssetValid: hero");
    EXPECT_EQ(MessageOf([&] { manager->IsAssetValid("", "hero"); }), "IsAssetValid: hero");

    // The call raises, but the package helper stays installed, which is the state the next checks
    // need.
    EXPECT_EQ(MessageOf([&] { manager->Init(nullptr, packages, PlayMode::OfflinePlayMode, ""); }),
              "AssetHelper is invalid.");
    // An empty package, or a name that resolves to none, is answered with false before the asset
    // helper matters. Only "hero" resolves to "main" and so runs into the missing asset helper.
    EXPECT_FALSE(manager->IsAssetValid("", "hero"));
    EXPECT_FALSE(manager->IsAssetValid("ghost"));
    EXPECT_EQ(MessageOf([&] { manager->IsAssetValid("hero"); }), "AssetHelper is invalid.");
}

TEST_F(AssetManagerTest, IsAssetValidAsksTheAssetHelperOnlyWithAPackage) {
    InitBoth();
    EXPECT_FALSE(manager->IsAssetValid("", "hero"));
    EXPECT_FALSE(manager->IsAssetValid("ghost"));
    // Both entries come from Init. The two false answers above added nothing, so they were given
    // without asking the asset helper.
    EXPECT_THAT(assets->Calls(), ElementsAre("SetSyncLoadAssetInAsyncLoadBundle false", "Init 2 http://127.0.0.1:1/cdn"));
    EXPECT_TRUE(manager->IsAssetValid("hero"));
    EXPECT_TRUE(manager->IsAssetValid("main", "hero"));
    EXPECT_FALSE(manager->IsAssetValid("main", "villain"));
    // Here the false came from the helper itself, since the question is the last entry in its log.
    EXPECT_EQ(assets->Calls().back(), "IsAssetValid main/villain");
}

TEST_F(AssetManagerTest, ModesAndForwarding) {
    InitBoth();
    EXPECT_EQ(manager->PlayMode(), PlayMode::HostPlayMode);
    manager->ChangePlayMode(PlayMode::WebPlayMode);
    EXPECT_EQ(manager->PlayMode(), PlayMode::WebPlayMode);
    manager->SetDecryptionHelper(&TypeOf<Hero>());
    manager->DownloadPackage("main");
    manager->DownloadPackage(std::vector<std::string>{"Predownload"}, "main");
    manager->UpdatePackageManifest("main", "1.0.5", false);
    manager->ReleaseUnused();
    std::string version;
    // Answered by the package helper, so it leaves no entry in the asset helper's log checked
    // below.
    EXPECT_TRUE(manager->GetPackageVersion("main", version));
    EXPECT_EQ(version, "1.0.4");
    // Skips the two entries that Init wrote. The play mode is logged as its number, 3 for
    // WebPlayMode, and the decryption helper by its full type name.
    EXPECT_THAT(std::vector<std::string>(assets->Calls().begin() + 2, assets->Calls().end()),
                ElementsAre("ChangePlayMode 3", "SetDecryptionHelper Framework.Asset.AssetManagerTest.Hero",
                            "DownloadPackage main all", "DownloadPackage main Predownload",
                            "UpdatePackageManifest main 1.0.5", "ReleaseUnusedAssets"));
}

TEST_F(AssetManagerTest, SyncLoadFlagIsRememberedBeforeInit) {
    EXPECT_FALSE(manager->SyncLoadAssetInAsyncLoadBundle());
    manager->SetSyncLoadAssetInAsyncLoadBundle(true);
    EXPECT_TRUE(manager->SyncLoadAssetInAsyncLoadBundle());
    // The manager has no helper yet, so it can only have stored the flag itself.
    EXPECT_THAT(assets->Calls(), IsEmpty());
    InitBoth();
    // The stored flag is passed on before the helper's own Init, so the helper already knows it
    // while initializing.
    EXPECT_THAT(assets->Calls(), ElementsAre("SetSyncLoadAssetInAsyncLoadBundle true", "Init 2 http://127.0.0.1:1/cdn"));
    // Once installed the helper answers.
    assets->SetSyncLoadAssetInAsyncLoadBundle(false);
    // The manager was last told true and the helper was changed directly, so false can only have
    // come from the helper.
    EXPECT_FALSE(manager->SyncLoadAssetInAsyncLoadBundle());
    manager->SetSyncLoadAssetInAsyncLoadBundle(true);
    EXPECT_EQ(assets->Calls().back(), "SetSyncLoadAssetInAsyncLoadBundle true");
}

TEST_F(AssetManagerTest, UnLoadAssetOfNoneNeedsNoHelper) {
    // Init was not called, so any use of a helper would raise. A null handle and an empty typed
    // handle must both return before that point.
    EXPECT_EQ(MessageOf([&] {
                  manager->UnLoadAsset(static_cast<AssetHandle*>(nullptr));
                  manager->UnLoadAsset(IAssetHandle<Hero>());
              }),
              "no exception");
}

TEST_F(AssetManagerTest, HoldSetKeepsValidHandlesUntilShutdown) {
    // The one free handle record is then the one a release leaves.
    ReferencePool::RemoveAll<Testing::FakeAssetHandle>();
    InitBoth();
    assets->Add("main", "villain", SharedObject::Make(std::make_shared<Villain>()));
    // Two loads of the same asset give two separate handles, which lets one be held while the
    // other is released.
    AssetHandle* kept = manager->LoadAssetSync(TypeOf<Hero>(), "main", "hero");
    AssetHandle* dropped = manager->LoadAssetSync(TypeOf<Hero>(), "main", "hero");
    AssetHandle* unheld = manager->LoadAssetSync(TypeOf<Villain>(), "main", "villain");

    // Null is refused, and so is a handle already in the set; each handle is held at most once.
    EXPECT_FALSE(manager->AddToGameLifeCircleHold(nullptr));
    EXPECT_TRUE(manager->AddToGameLifeCircleHold(kept));
    EXPECT_FALSE(manager->AddToGameLifeCircleHold(kept));
    EXPECT_TRUE(manager->AddToGameLifeCircleHold(unheld));
    EXPECT_TRUE(manager->RemoveFromGameLifeCircleHold(unheld));
    EXPECT_FALSE(manager->RemoveFromGameLifeCircleHold(unheld));
    // Leaving the hold set only ends the hold. The handle stays loaded and is the caller's to
    // release again.
    EXPECT_TRUE(unheld->IsValid());

    EXPECT_TRUE(manager->AddToGameLifeCircleHold(dropped));
    dropped->Release();
    // A released handle is no longer valid and is refused, although its address was added to the
    // set a moment ago.
    EXPECT_FALSE(manager->AddToGameLifeCircleHold(dropped));
    // The released record goes to the next load: it is no longer the held one.
    AssetHandle* reused = manager->LoadAssetSync(TypeOf<Hero>(), "main", "hero");
    // The rest of the test depends on the new handle having the old address. The set was given
    // that address for an earlier load, so comparing pointers alone would take this handle for a
    // held one.
    ASSERT_EQ(reused, dropped);

    const auto before = assets->Calls().size();
    FrameworkManager::Shutdown();
    // One release only, for `kept`. `reused` has the same package and asset name, so releasing it
    // too would show as a second identical entry. The held handle goes before the helper is
    // destroyed.
    EXPECT_THAT(std::vector<std::string>(assets->Calls().begin() + before, assets->Calls().end()),
                ElementsAre("Release main/hero", "Destroy"));
    // The released record of `kept` may be gone with the pool's free records.
    EXPECT_EQ(assets->LiveHandles(), 2);
    EXPECT_TRUE(unheld->IsValid());
    EXPECT_TRUE(reused->IsValid());
    unheld->Release();
    reused->Release();
    EXPECT_EQ(assets->LiveHandles(), 0);
}

}  // namespace Framework::Asset::AssetManagerTest
