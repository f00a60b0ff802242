// The asset manager's loader and package helper over packages that
// corvel-pack built, loaded by the real library.
#include "platform/packages/PackageFixture.h"

#include "engine/EngineFrameworkTypes.h"
#include "engine/asset/BundleAssetHelper.h"
#include "engine/asset/SceneObjectRef.h"
#include "framework/base/Exceptions.h"
#include "framework/reference/ReferencePool.h"
#include "platform/engine/asset/Material.h"
#include "platform/engine/asset/SpriteAtlas.h"
#include "platform/engine/scene/Instantiation.h"
#include "platform/engine/scene/Scenes.h"
#include "platform/engine/services/storage/BuiltinResources.h"

#include "support/Throws.h"

namespace {

using Framework::TypeOf;
using Framework::Asset::AssetHandle;
using Framework::Asset::IAssetHandleBase;
using Framework::Asset::PlayMode;

// The completion callback is a plain function without an object to count in, so the count is a
// global and must be reset before use.
int gInitCalls = 0;
void CountInit(Framework::Asset::IInitPackageOperation*) { ++gInitCalls; }

class BundleAssetHelperTest : public Testing::PackageFixture {
protected:
    void SetUp() override {
        PackageFixture::SetUp();
        EngineFramework::RegisterEngineFrameworkTypes();
    }

    // Offline packages, initialised through the helper.
    void InitPackages(std::initializer_list<const char*> names) {
        // All packages are built before the helper starts, and then initialised one after another,
        // so the order of the names is also the order of creation.
        for (const char* name : names) Build("plain", false, name);
        mHelper.Init(PlayMode::OfflinePlayMode, "https://unused.invalid");
        for (const char* name : names) {
            auto op = mHelper.InitPackage(name);
            // Reset for each package, so that the count of 1 below belongs to this operation
            // alone.
            gInitCalls = 0;
            op->AddCompleted(&CountInit);
            // The operation finishes while engine frames run, so the wait runs a frame between
            // checks. A failed ASSERT leaves just this function, not the test that called it.
            ASSERT_TRUE(Testing::WaitUntil([&] { return op->IsDone(); }, [] { Engine::RunFrame(); }));
            EXPECT_EQ(op->Error(), "");
            EXPECT_EQ(op->PackageName(), name);
            EXPECT_EQ(op->PackageVersion(), "3.0.0");
            EXPECT_EQ(gInitCalls, 1);
        }
    }

    static bool Done(const AssetHandle* h) { return h->IsDone(); }

    EngineFramework::BundleAssetHelper mHelper;
    EngineFramework::BundlePackageHelper mPackages;
};

// Logs callbacks in the order they arrive, with the kind of handle they were given. Handlers are
// bound to its address, so it must outlive the callbacks.
struct Recorder {
    std::vector<std::string> calls;
    void Typed(IAssetHandleBase* h) { calls.push_back("typed " + h->AssetName()); }
    void Untyped(AssetHandle* h) { calls.push_back("untyped " + h->AssetName()); }
};

TEST_F(BundleAssetHelperTest, TypedCallbacksRunBeforeUntypedOnesEachOnce) {
    InitPackages({"Fixture"});
    Recorder r;
    auto* h = mHelper.LoadAssetAsync(TypeOf<Engine::SpriteAtlas>(), "Fixture", "UI/atlas", {});
    // The same handle seen through its typed interface, which keeps a callback list of its own.
    auto* typed = dynamic_cast<IAssetHandleBase*>(h);
    // The untyped callback is added first on purpose: it still has to run last, so the order comes
    // from the kind of callback and not from the time of adding.
    h->AddCompleted(AssetHandle::CompletedHandler::Bind<&Recorder::Untyped>(&r));
    typed->AddCompleted(IAssetHandleBase::CompletedHandler::Bind<&Recorder::Typed>(&r));
    // Adding the same handler twice is not merged; it runs once for each time it was added.
    typed->AddCompleted(IAssetHandleBase::CompletedHandler::Bind<&Recorder::Typed>(&r));
    ASSERT_TRUE(Testing::WaitUntil([&] { return h->IsDone(); }, [] { Engine::RunFrame(); }));
    // Further frames would reveal a callback that is called again after completion.
    for (int i = 0; i < 3; ++i) Engine::RunFrame();
    EXPECT_EQ(r.calls, (std::vector<std::string>{"typed UI/atlas", "typed UI/atlas", "untyped UI/atlas"}));
    EXPECT_NE(h->GetObject().As<Engine::SpriteAtlas>(), nullptr);
    h->Release();

    // After a sync load a callback runs at once.
    auto* sync = mHelper.LoadAssetSync(TypeOf<Engine::TextAsset>(), "Fixture", "Text/hello");
    ASSERT_TRUE(sync->IsDone());
    sync->AddCompleted(AssetHandle::CompletedHandler::Bind<&Recorder::Untyped>(&r));
    EXPECT_EQ(r.calls.back(), "untyped Text/hello");
    sync->Release();
}

TEST_F(BundleAssetHelperTest, ASecondReleaseIsIgnored) {
    InitPackages({"Fixture"});
    auto typed = mHelper.LoadAssetSync<Engine::TextAsset>("Fixture", "Text/hello");
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed.AssetObject()->Text(), "Hello, loads.\n");
    EXPECT_TRUE(typed->IsReferenced());
    typed->Release();
    EXPECT_FALSE(typed->IsReferenced());
    // The first release already gave the record up. A repeat must change nothing, or the pool
    // could hand one record to two later loads.
    typed->Release();
    EXPECT_FALSE(typed->IsReferenced());
    // The pooled record serves the next load as a fresh handle.
    auto next = mHelper.LoadAssetSync<Engine::DataAsset>("Fixture", "Config/table");
    // The new load is of another type, so leftovers from the text asset would show in the
    // reference state or in the data read next.
    EXPECT_TRUE(next->IsReferenced());
    EXPECT_EQ(next.AssetObject()->Data()["rows"][0], 1);
    next->Release();
}

// A template's handle released by hand while its copy lives: the tracker
// hears of it first and never releases it a second time.
TEST_F(BundleAssetHelperTest, AReleasedTemplateHandleIsReportedToTheTracker) {
    InitPackages({"Fixture"});
    auto handle = mHelper.LoadAssetSync<Engine::SceneObject>("Fixture", "UI/panel");
    ASSERT_NE(handle.AssetObject(), nullptr);
    auto& copy = Engine::Instantiate(*handle.AssetObject());
    // Ties the handle to the copy, so that the tracker releases it once the copy is gone. While
    // tied, the handle carries a nonzero instance id.
    EngineFramework::SceneObjectRef::Init(copy, handle);
    EXPECT_NE(handle->InstanceId(), 0);
    handle->Release();
    // The id returns to 0 on release, which is how the handle shows that the tie is cut.
    EXPECT_EQ(handle->InstanceId(), 0);
    EXPECT_FALSE(handle->IsReferenced());
    // The pooled record serves another load before the tracker's next tick.
    auto other = mHelper.LoadAssetSync<Engine::TextAsset>("Fixture", "Text/hello");
    Engine::Destroy(&copy);
    // The frame lets the destruction take effect before the tracker looks for copies that are
    // gone.
    Engine::RunFrame();
    EngineFramework::SceneObjectRef::Tick();
    EXPECT_EQ(EngineFramework::SceneObjectRef::TrackedCount(), 0u);
    // If the tracker still held the old handle, its tick could release a record that now belongs
    // to this load. The text asset must therefore stay referenced and readable.
    EXPECT_TRUE(other->IsReferenced());
    EXPECT_EQ(other.AssetObject()->Text(), "Hello, loads.\n");
    other->Release();
    // The tracker's state is static, so it is emptied for the tests that follow.
    EngineFramework::SceneObjectRef::CleanUp();
}

TEST_F(BundleAssetHelperTest, SubAssetsByNameAndTypeAndNoneOnAnAssetLoad) {
    InitPackages({"Fixture"});
    auto sheet = mHelper.LoadSubAssetSync<Engine::Sprite>("Fixture", "UI/sheet");
    // A sub-asset is found by name and type together. A wrong name and a wrong type both give null
    // instead of an error.
    EXPECT_EQ(sheet.GetSubAssetObject<Engine::Sprite>("rest")->GetRect().y, 1);
    EXPECT_EQ(sheet.GetSubAssetObject<Engine::Sprite>("none"), nullptr);
    EXPECT_EQ(sheet.GetSubAssetObject<Engine::Material>("rest"), nullptr);  // of another type
    EXPECT_EQ(sheet.GetSubAssetObjects<Engine::Sprite>().size(), 2u);
    // A sub-asset load has no main object. The atlas below is the reverse: an ordinary load offers
    // no sub-assets, even for the name "left", which the atlas does hold.
    EXPECT_EQ(sheet.AssetObject(), nullptr);
    auto atlas = mHelper.LoadAssetSync<Engine::SpriteAtlas>("Fixture", "UI/atlas");
    EXPECT_TRUE(atlas->GetSubAssetObjects(TypeOf<Engine::Sprite>()).empty());
    EXPECT_FALSE(atlas->GetSubAssetObject(TypeOf<Engine::Sprite>(), "left"));
    sheet->Release();
    atlas->Release();
}

TEST_F(BundleAssetHelperTest, RawFilesThroughTheHelper) {
    InitPackages({"Fixture"});
    auto* raw = mHelper.LoadRawAssetAsync("Fixture", "Video/intro", {});
    ASSERT_TRUE(Testing::WaitUntil([&] { return raw->IsDone(); }, [] { Engine::RunFrame(); }));
    EXPECT_EQ(raw->Error(), "");
    EXPECT_EQ(raw->Bytes().size(), 5000u);
    // The path leads to the built file itself, so the raw file is used where it lies and not from
    // a copy.
    EXPECT_EQ(std::filesystem::path(raw->FilePath()), BuiltinFile("movie"));
    raw->Release();
    // Raw handles follow the same rule as asset handles: releasing again does nothing.
    raw->Release();
}

TEST_F(BundleAssetHelperTest, TheFirstCreatedPackageAnswersForAnAssetBothHold) {
    // Both packages are built from the same content, so an asset name alone is ambiguous. The
    // package created first wins, and it is also the default.
    InitPackages({"Fixture", "Second"});
    std::string name;
    EXPECT_TRUE(mPackages.GetDefaultPackageName(name));
    EXPECT_EQ(name, "Fixture");
    EXPECT_EQ(mPackages.GetPackageName("UI/atlas"), "Fixture");
    EXPECT_EQ(mPackages.GetPackageName("UI/none"), "");
    EXPECT_TRUE(mPackages.IsValidPackageName("Second"));
    // Package names are compared with regard to case.
    EXPECT_FALSE(mPackages.IsValidPackageName("second"));
    // Starts with a value, so the failed lookup of "Third" can show that the output is emptied
    // instead of left alone.
    std::string version = "x";
    EXPECT_TRUE(mPackages.GetPackageVersion("Second", version));
    EXPECT_EQ(version, "3.0.0");
    EXPECT_FALSE(mPackages.GetPackageVersion("Third", version));
    EXPECT_EQ(version, "");
    EXPECT_TRUE(mPackages.IsAssetValid("Second", "UI/atlas"));
    EXPECT_FALSE(mPackages.IsAssetValid("Third", "UI/atlas"));
    std::string atlas;
    EXPECT_TRUE(mHelper.TryGetSpriteAssignedAtlasName("Second", "left", atlas));
    EXPECT_EQ(atlas, "UI/atlas");
    // A sprite that belongs to no atlas gives false, as distinct from a missing package, for which
    // this lookup throws.
    EXPECT_FALSE(mHelper.TryGetSpriteAssignedAtlasName("Second", "top", atlas));
    // Asking whether an asset is valid is a plain question: a missing package answers false here
    // and does not throw.
    EXPECT_FALSE(mHelper.IsAssetValid("Third", "UI/atlas"));
}

TEST_F(BundleAssetHelperTest, TheMainSceneStaysOnReleaseAnAdditiveOneIsUnloaded) {
    InitPackages({"Fixture"});
    auto* main = mHelper.LoadSceneAsync("Fixture", "Scenes/one", Framework::Scene::LoadSceneMode::Single, false, {});
    ASSERT_TRUE(Testing::WaitUntil([&] { return main->IsDone(); }, [] { Engine::RunFrame(); }));
    EXPECT_EQ(main->GetObject().As<Engine::Scene>()->Name(), "Scenes/one");
    // Loaded in addition to the first scene and suspended. It stays unfinished through the three
    // frames until UnSuspend lets it complete.
    auto* extra = mHelper.LoadSceneAsync("Fixture", "Scenes/two", Framework::Scene::LoadSceneMode::Addtive, true, {});
    for (int i = 0; i < 3; ++i) Engine::RunFrame();
    EXPECT_FALSE(extra->IsDone());
    EXPECT_TRUE(extra->UnSuspend());
    ASSERT_TRUE(Testing::WaitUntil([&] { return extra->IsDone(); }, [] { Engine::RunFrame(); }));
    EXPECT_EQ(Engine::Scenes::LoadedScenes().size(), 2u);
    EXPECT_TRUE(extra->GetSubAssetObjects(TypeOf<Engine::Sprite>()).empty());
    // Both handles are released in the same way, yet just the additive scene goes away. Unloading
    // is spread over frames, so a few are run before the scenes are counted.
    main->Release();
    extra->Release();
    for (int i = 0; i < 3; ++i) Engine::RunFrame();
    ASSERT_EQ(Engine::Scenes::LoadedScenes().size(), 1u);
    EXPECT_EQ(Engine::Scenes::LoadedScenes()[0].Name(), "Scenes/one");
}

TEST_F(BundleAssetHelperTest, EveryOperationOnAMissingPackageNamesIt) {
    InitPackages({"Fixture"});
    // The message carries the package name, so the expected text is the same for synchronous,
    // asynchronous, typed and untyped calls.
    const std::string expected = "ResourcePackage Ghost invalid.";
    using Framework::Testing::MessageOf;
    // Calls that start asynchronous work are in the list too: they throw at the call and do not
    // return a handle that fails later.
    const std::vector<std::function<void()>> calls = {
        [&] { mHelper.LoadAssetSync(TypeOf<Engine::TextAsset>(), "Ghost", "Text/hello"); },
        [&] { mHelper.LoadAssetAsync(TypeOf<Engine::TextAsset>(), "Ghost", "Text/hello", {}); },
        [&] { mHelper.LoadAssetSync<Engine::TextAsset>("Ghost", "Text/hello"); },
        [&] { mHelper.LoadAssetAsync<Engine::TextAsset>("Ghost", "Text/hello", {}); },
        [&] { mHelper.LoadSubAssetSync(TypeOf<Engine::Sprite>(), "Ghost", "UI/sheet"); },
        [&] { mHelper.LoadSubAssetAsync(TypeOf<Engine::Sprite>(), "Ghost", "UI/sheet", {}); },
        [&] { mHelper.LoadSubAssetSync<Engine::Sprite>("Ghost", "UI/sheet"); },
        [&] { mHelper.LoadSubAssetAsync<Engine::Sprite>("Ghost", "UI/sheet", {}); },
        [&] { mHelper.LoadRawAssetSync("Ghost", "Video/intro"); },
        [&] { mHelper.LoadRawAssetAsync("Ghost", "Video/intro", {}); },
        [&] { mHelper.LoadSceneAsync("Ghost", "Scenes/one", Framework::Scene::LoadSceneMode::Single, false, {}); },
        [&] { mHelper.UnloadUnusedAssets("Ghost"); },
        [&] { mHelper.UpdatePackageVersion("Ghost"); },
        [&] { mHelper.UpdatePackageManifest("Ghost", "1", false); },
        [&] { mHelper.DownloadPackage(std::nullopt, "Ghost"); },
        [&] {
            std::string atlas;
            mHelper.TryGetSpriteAssignedAtlasName("Ghost", "left", atlas);
        },
    };
    // The index is printed on failure, since the calls themselves have no names.
    for (std::size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(MessageOf(calls[i]), expected) << i;
}

TEST_F(BundleAssetHelperTest, EditorSimulationOutsideTheEditorFailsItsInitialisation) {
    Build();
    mHelper.Init(PlayMode::EditorSimulateMode, "");
    auto op = mHelper.InitPackage("Fixture");
    // The operation is already finished when it is returned, without a frame being run. The
    // failure is reported through its error text and not thrown.
    EXPECT_TRUE(op->IsDone());
    EXPECT_EQ(op->Error(), "EditorSimulateMode runs only in the editor.");
}

// The helpers can be created from a type name alone, which relies on the type registration done in
// SetUp. Renaming a class or its registered name would break such lookups without a compile error.
TEST_F(BundleAssetHelperTest, HelpersAreFoundByTheirTypeNames) {
    for (const char* name : {"EngineFramework.BundleAssetHelper", "EngineFramework.BundlePackageHelper"}) {
        const Framework::Type* type = Framework::TypeRegistry::Instance().CoreAssembly().GetType(name);
        ASSERT_NE(type, nullptr) << name;
        EXPECT_NE(type->CreateInstance(), nullptr) << name;
    }
}

}  // namespace
