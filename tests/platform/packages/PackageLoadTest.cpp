/*
 * Loads assets, raw files and scenes from a built package and checks the results, the errors and
 * the number of bundles left open. Nearly all tests follow the fixture's order of Build, Init and
 * load; asynchronous loads then need frames to finish, while synchronous ones are done on return.
 * Encrypted bundles go through TestDecryption, which undoes the stored forms and can hold the
 * worker at a latch, so that a bundle can be caught halfway through opening. Tests that need a
 * second package of the same name destroy and initialise the library in between.
 */
#include "PackageFixture.h"

#include "framework/base/Exceptions.h"
#include "framework/io/FileStream.h"
#include "platform/engine/asset/Material.h"
#include "platform/engine/asset/SpriteAtlas.h"
#include "platform/engine/object/SceneObject.h"
#include "platform/engine/scene/Scenes.h"
#include "platform/engine/services/storage/BuiltinResources.h"
#include "platform/packages/StoredForm.h"

#include <fstream>
#include <latch>
#include <thread>

namespace {

using Framework::TypeOf;
using Testing::ShellQuote;
namespace fs = std::filesystem;

class PackageLoad : public Testing::PackageFixture {};

TEST_F(PackageLoad, InitialisationReadsTheBuiltinManifestOnTheMainThread) {
    Build();
    auto package = Packages::ContentPackages::CreatePackage("Fixture");
    EXPECT_EQ(Packages::ContentPackages::GetPackage("Fixture"), package);
    EXPECT_EQ(Packages::ContentPackages::GetPackage("Other"), nullptr);
    // Names are unique until Destroy. The first package stays in place after the refusal.
    EXPECT_THROW(Packages::ContentPackages::CreatePackage("Fixture"), Framework::InvalidOperationException);
    auto op = package->InitializeAsync(Packages::OfflinePlayModeParameters{});
    int calls = 0;
    op->AddCompleted([&] {
        ++calls;
        EXPECT_TRUE(Engine::IsMainThread());
    });
    // No frame has run yet, so the operation cannot have completed, and the callback above was
    // added in time.
    EXPECT_FALSE(op->IsDone());
    ASSERT_TRUE(Frames(op));
    EXPECT_EQ(op->LastError(), "");
    EXPECT_EQ(op->PackageVersion(), "3.0.0");
    EXPECT_EQ(package->GetPackageVersion(), "3.0.0");
    EXPECT_TRUE(op->Task().IsDone());
    // One call for the whole wait, however many frames it took.
    EXPECT_EQ(calls, 1);
    op->AddCompleted([&] { ++calls; });  // runs at once
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(package->CheckLocationValid("UI/atlas"));
    EXPECT_FALSE(package->CheckLocationValid("UI/none"));
    EXPECT_EQ(package->TryGetSpriteAtlasName("right"), "UI/atlas");
    // "top" is a sprite too, but it belongs to a sheet, and the lookup covers atlases.
    EXPECT_EQ(package->TryGetSpriteAtlasName("top"), std::nullopt);
    // The bundle that holds the atlas is built in, so nothing has to be fetched.
    EXPECT_FALSE(package->IsNeedDownloadFromRemote("UI/atlas"));
}

TEST_F(PackageLoad, EveryKindLoadsSyncAndAsync) {
    Build();
    auto package = Init();
    // Both ways run against one package. By the second round bundles may already be open, and the
    // results must be the same.
    for (bool sync : {true, false}) {
        SCOPED_TRACE(sync ? "sync" : "async");
        auto load = [&](std::string_view location, const Framework::Type& type) {
            auto h = sync ? package->LoadAssetSync(location, type) : package->LoadAssetAsync(location, type);
            // A synchronous handle is done at once. An asynchronous one is not, even if its bundle
            // is open already, because it completes in a later frame.
            EXPECT_EQ(h->IsDone(), sync);
            EXPECT_TRUE(Frames(h));
            EXPECT_EQ(h->LastError(), "") << location;
            return h;
        };
        auto text = load("Text/hello", TypeOf<Engine::TextAsset>());
        EXPECT_EQ(text->AssetObject().As<Engine::TextAsset>()->Text(), "Hello, loads.\n");
        // The object is named after the last part of its location.
        EXPECT_EQ(text->AssetObject().As<Engine::TextAsset>()->Name(), "hello");
        auto data = load("Config/table", TypeOf<Engine::DataAsset>());
        EXPECT_EQ(data->AssetObject().As<Engine::DataAsset>()->Data()["rows"][2], 3);
        auto tex = load("UI/tex", TypeOf<Engine::Texture2D>())->AssetObject().As<Engine::Texture2D>();
        ASSERT_NE(tex, nullptr);
        // The size is checked first because the pixel offset below rests on it: pixel (3, 2)
        // starts at byte (2 * 4 + 3) * 4 = 44. The python formula gives 3 * 60 = 180, 2 * 100 =
        // 200, the constant 7 and 200 + 3 = 203.
        EXPECT_EQ(tex->Width(), 4u);
        EXPECT_EQ(tex->Height(), 3u);
        // Pixel (x 3, y 2) as python wrote it.
        EXPECT_EQ(std::vector<std::uint8_t>(tex->Pixels().begin() + (2 * 4 + 3) * 4, tex->Pixels().begin() + (2 * 4 + 3) * 4 + 4),
                  (std::vector<std::uint8_t>{180, 200, 7, 203}));
        auto sprite = load("UI/corner", TypeOf<Engine::Sprite>())->AssetObject().As<Engine::Sprite>();
        EXPECT_EQ(sprite->GetRect().x, 1);
        EXPECT_EQ(sprite->NativeWidth(), 2);
        // The sprite is 2 wide but its texture is the full 4, so the sprite refers to the whole
        // image and not to a cut-out.
        EXPECT_EQ(sprite->Texture()->Width(), 4u);
        auto atlas = load("UI/atlas", TypeOf<Engine::SpriteAtlas>())->AssetObject().As<Engine::SpriteAtlas>();
        ASSERT_NE(atlas->GetSprite("right"), nullptr);
        EXPECT_EQ(atlas->GetSprite("right")->GetRect().x, 2);
        // An unknown sprite name gives null, not an error.
        EXPECT_EQ(atlas->GetSprite("nothing"), nullptr);
        auto material = load("Mat/glow", TypeOf<Engine::Material>())->AssetObject().As<Engine::Material>();
        EXPECT_EQ(material->ShaderName(), "FX/Glow");
        EXPECT_EQ(material->GetFloat("_Power"), 2.5f);
        EXPECT_EQ(material->GetColor("_Tint")->g, 0.5f);
        EXPECT_EQ(material->GetTexture("_MainTex")->Height(), 3u);
        auto panel = load("UI/panel", TypeOf<Engine::SceneObject>())->AssetObject().As<Engine::SceneObject>();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->Name(), "Panel");

        auto subs = sync ? package->LoadSubAssetsSync("UI/sheet", TypeOf<Engine::Sprite>())
                         : package->LoadSubAssetsAsync("UI/sheet", TypeOf<Engine::Sprite>());
        ASSERT_TRUE(Frames(subs));
        // In the order of the description, which is also the order of the objects checked next.
        EXPECT_EQ(subs->SubAssetNames(), (std::vector<std::string>{"top", "rest"}));
        ASSERT_EQ(subs->AllAssetObjects().size(), 2u);
        EXPECT_EQ(subs->AllAssetObjects()[1].As<Engine::Sprite>()->GetRect().height, 2);
        // Of another type: none.
        auto none = package->LoadSubAssetsSync("UI/sheet", TypeOf<Engine::Material>());
        // Finding no sub-asset of the requested type counts as success with an empty list.
        EXPECT_EQ(none->LastError(), "");
        EXPECT_TRUE(none->AllAssetObjects().empty());
    }
}

TEST_F(PackageLoad, FailuresEndOnTheHandle) {
    Build();
    auto package = Init();
    // Covers an unknown location, a wrong type, and two kinds that have load calls of their own.
    // No failure throws; the caller finds the text on the handle.
    const struct {
        const char* location;
        const Framework::Type& type;
        const char* error;
    } cases[] = {
        {"UI/none", TypeOf<Engine::Texture2D>(), "The location UI/none is not in package Fixture."},
        {"Text/hello", TypeOf<Engine::Texture2D>(), "The asset Text/hello is not a Engine.Texture2D."},
        {"Scenes/one", TypeOf<Engine::TextAsset>(), "a scene is loaded with LoadSceneAsync"},
        {"Video/intro", TypeOf<Engine::Texture2D>(), "a raw file is loaded with LoadRawFile"},
    };
    for (const auto& c : cases) {
        for (bool sync : {true, false}) {
            auto h = sync ? package->LoadAssetSync(c.location, c.type) : package->LoadAssetAsync(c.location, c.type);
            int calls = 0;
            // Added after the call. A synchronous handle has failed by then and runs the callback
            // at once, an asynchronous one runs it in a later frame; either way the count must end
            // at 1.
            h->AddCompleted([&] { ++calls; });
            ASSERT_TRUE(Frames(h));
            EXPECT_NE(h->LastError().find(c.error), std::string::npos) << c.location << ": " << h->LastError();
            EXPECT_FALSE(h->AssetObject());
            EXPECT_EQ(calls, 1);
        }
    }
    EXPECT_EQ(package->OpenBundleCount(), 1u);  // base, opened for the wrong type, stays until unused assets are unloaded
    package->UnloadUnusedAssets();
    // The failed handles are gone by now and hold nothing, so the bundle can close.
    EXPECT_EQ(package->OpenBundleCount(), 0u);
}

TEST_F(PackageLoad, RawFilesGiveBytesTextAndALocalPathMatchingSha256sum) {
    Build();
    auto package = Init();
    for (bool sync : {true, false}) {
        auto h = sync ? package->LoadRawFileSync("Video/intro") : package->LoadRawFileAsync("Video/intro");
        ASSERT_TRUE(Frames(h));
        ASSERT_EQ(h->LastError(), "");
        EXPECT_EQ(h->GetRawFileData().size(), 5000u);
        EXPECT_EQ(h->GetRawFileText().size(), 5000u);
        // The path is the built-in file itself, so a raw file that is stored locally is not copied
        // first.
        EXPECT_EQ(fs::path(h->GetRawFilePath()), BuiltinFile("movie"));
        // Hashes the file behind the path by an outside program, so the check covers what another
        // reader of that path would get.
        const auto ours = Framework::Testing::RunCommand("sha256sum " + ShellQuote(h->GetRawFilePath())).output.substr(0, 64);
        const auto source = Framework::Testing::RunCommand("sha256sum " + ShellQuote(mSource / "intro.mp4")).output.substr(0, 64);
        EXPECT_EQ(ours, source);
        // The same bytes as a text asset, and the manifest's digest of them.
        auto text = sync ? package->LoadAssetSync("Video/intro", TypeOf<Engine::TextAsset>())
                         : package->LoadAssetAsync("Video/intro", TypeOf<Engine::TextAsset>());
        ASSERT_TRUE(Frames(text));
        ASSERT_EQ(text->LastError(), "");
        ASSERT_TRUE(text->AssetObject().As<Engine::TextAsset>());
        EXPECT_EQ(text->AssetObject().As<Engine::TextAsset>()->Bytes(), h->GetRawFileData());
        // Comes from the manifest. It equals the digest of the source file because raw files are
        // stored unchanged.
        const auto digest = package->FindRawFileDigest("Video/intro");
        ASSERT_TRUE(digest);
        EXPECT_EQ(digest->sha256, source);
        EXPECT_EQ(digest->size, 5000u);
    }
    // A known location of another kind fails on the handle, while the digest lookup just comes
    // back empty, as it does for an unknown location.
    EXPECT_NE(package->LoadRawFileSync("Text/hello")->LastError().find("is not a raw file"), std::string::npos);
    EXPECT_FALSE(package->FindRawFileDigest("Text/hello"));
    EXPECT_FALSE(package->FindRawFileDigest("Video/none"));
}

// Priorities order the worker's queue; completions come on the main thread
// in the order the worker finished them.
TEST_F(PackageLoad, AsyncLoadsRunByPriorityThenRequestOrderAndCompleteOnce) {
    Build();
    auto package = Init();
    std::latch gate(1);
    // Priority 1000 is above all the loads below, so the worker takes this job first and waits in
    // it. Without it the worker could start on Text/hello before the others are queued, and the
    // order would depend on timing.
    Packages::ContentPackages::Schedule(1000, [&] { gate.wait(); });
    std::vector<std::string> order;
    std::vector<std::shared_ptr<Packages::AssetHandle>> handles;
    // Equal priorities are placed apart on purpose: with 9, 5, 5, 0, 0 sorted, table must still
    // come before corner and hello before tex.
    const std::pair<const char*, std::uint32_t> loads[] = {
        {"Text/hello", 0}, {"Config/table", 5}, {"UI/tex", 0}, {"UI/corner", 5}, {"UI/atlas", 9}};
    for (const auto& [location, priority] : loads) {
        // Object is the common base type, so one call fits all these kinds of asset.
        auto h = package->LoadAssetAsync(location, TypeOf<Framework::Object>(), priority);
        h->AddCompleted([&order, location = std::string(location)] {
            EXPECT_TRUE(Engine::IsMainThread());
            order.push_back(location);
        });
        handles.push_back(h);
    }
    // All five requests are queued now, so the worker picks them by priority alone.
    gate.count_down();
    ASSERT_TRUE(Testing::WaitUntil([&] { return order.size() == 5; }, [] { Engine::RunFrame(); }));
    EXPECT_EQ(order, (std::vector<std::string>{"UI/atlas", "Config/table", "UI/corner", "Text/hello", "UI/tex"}));
    // Extra frames give a callback that fires twice the chance to show itself.
    for (int i = 0; i < 3; ++i) Engine::RunFrame();
    EXPECT_EQ(order.size(), 5u);
}

TEST_F(PackageLoad, BundlesStayOpenWhileUsedAndCloseAfterTheLastRelease) {
    Build();
    // The first value turns on automatic closing: a bundle closes with the last release, without a
    // call to UnloadUnusedAssets.
    auto package = Init(Packages::OfflinePlayModeParameters{{true, nullptr}});
    auto sprite = package->LoadAssetSync("UI/corner", TypeOf<Engine::Sprite>());
    EXPECT_EQ(package->OpenBundleCount(), 2u);  // its own and the texture's
    auto atlas = package->LoadAssetSync("UI/atlas", TypeOf<Engine::SpriteAtlas>());
    // The atlas and its texture are both in "art", which the sprite has already opened, so the
    // count stays the same.
    EXPECT_EQ(package->OpenBundleCount(), 2u);
    sprite->Release();
    EXPECT_FALSE(sprite->IsValid());
    EXPECT_EQ(package->OpenBundleCount(), 1u);  // the atlas still holds "art"
    sprite->Release();                          // harmless
    EXPECT_EQ(package->OpenBundleCount(), 1u);
    atlas->Release();
    // The last user of "art" is gone, so it closes too.
    EXPECT_EQ(package->OpenBundleCount(), 0u);

    // A handle released before its async load ends gives its bundles back then.
    auto early = package->LoadAssetAsync("UI/corner", TypeOf<Engine::Sprite>());
    early->Release();
    ASSERT_TRUE(Frames(early));
    // The released handle still finishes, and the two bundles its load needed are closed by then
    // and not left open for good.
    EXPECT_EQ(package->OpenBundleCount(), 0u);
}

TEST_F(PackageLoad, WithoutAutomaticDestructionUnusedBundlesCloseOnUnload) {
    Build();
    auto package = Init();
    package->LoadAssetSync("UI/corner", TypeOf<Engine::Sprite>())->Release();
    auto kept = package->LoadAssetSync("Text/hello", TypeOf<Engine::TextAsset>());
    // "uses-art" and "art" from the released sprite, and "base" from the kept text. With the
    // default parameters a release alone closes nothing.
    EXPECT_EQ(package->OpenBundleCount(), 3u);
    package->UnloadUnusedAssets();
    // "base" stays because kept still uses it.
    EXPECT_EQ(package->OpenBundleCount(), 1u);
    kept.reset();  // a dropped handle releases
    package->UnloadUnusedAssets();
    EXPECT_EQ(package->OpenBundleCount(), 0u);
}

TEST_F(PackageLoad, ADamagedBuiltinBundleFailsItsHandle) {
    Build();
    auto package = Init();
    const auto file = BuiltinFile("base");
    {
        // The temporary stream is closed at the end of the statement, so the extra byte is on disk
        // before the load. One byte more is enough for the size check.
        std::ofstream(file, std::ios::app | std::ios::binary) << 'x';
        auto h = package->LoadAssetSync("Text/hello", TypeOf<Engine::TextAsset>());
        EXPECT_NE(h->LastError().find(std::to_string(Bundle("base").size + 1) + " bytes where the manifest says"), std::string::npos)
            << h->LastError();
    }
    {
        // Back to the right size, so the size check passes and the changed byte below has to be
        // caught by the CRC-32.
        fs::resize_file(file, Bundle("base").size);
        std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(-3, std::ios::end);
        f.put('\x7f');
        // Flushes the change before the worker reads the file.
        f.close();
        auto h = package->LoadAssetAsync("Config/table", TypeOf<Engine::DataAsset>());
        ASSERT_TRUE(Frames(h));
        // The bundle is checked anew for this load; the error of the first attempt is not carried
        // over.
        EXPECT_NE(h->LastError().find("CRC-32 mismatch"), std::string::npos) << h->LastError();
    }
    // Same length as the original, 5000 bytes, so again the checksum and not the size must find
    // it.
    std::ofstream(BuiltinFile("movie"), std::ios::binary | std::ios::trunc) << std::string(5000, 'z');
    EXPECT_NE(package->LoadRawFileSync("Video/intro")->LastError().find("CRC-32 mismatch"), std::string::npos);
}

// A decryption service over each stored form, as the engine side will have.
class TestDecryption : public Packages::IDecryptionServices {
public:
    TestDecryption(Packages::StoredForm form, std::uint8_t xorKey, std::array<std::uint8_t, 12> inPlaceKey)
        : mForm(form), mXor(xorKey), mInPlace(inPlaceKey) {}
    // Reports whether bundles can be read where they lie, which is claimed for the in-place form
    // alone.
    bool SupportStreamingAssetsLoadInPlace() const override { return mForm == Packages::StoredForm::InPlace; }
    Packages::DecryptResult LoadAssetBundle(const Packages::DecryptFileInfo& info) override { return Open(info); }
    // The asynchronous path can be held at the gate, the synchronous one cannot, so a test can
    // stop the worker without stopping the main thread here.
    Packages::DecryptResult LoadAssetBundleAsync(const Packages::DecryptFileInfo& info) override {
        if (gate) {
            // Set before the wait, so whoever sees it true knows that the worker is inside this
            // call and that the bundle is still opening.
            entered = true;
            gate->wait();
        }
        return Open(info);
    }
    // Not owned. It is a plain pointer that the worker reads, so it has to be set before the load
    // is requested, and the latch must last until that load has passed it.
    std::latch* gate = nullptr;
    // Written by the worker and polled by the main thread, hence atomic.
    std::atomic<bool> entered{false};

private:
    // Decrypts while reading, so the library sees plain bytes at the same positions as in the
    // stored file. It reads its keys from the service by reference, and the service must therefore
    // outlive the stream.
    class XorStream : public Framework::IO::FileStream {
    public:
        XorStream(const std::string& path, const TestDecryption& owner, std::size_t nameUnits)
            : FileStream(path, Framework::IO::FileMode::Open, Framework::IO::FileAccess::Read), mOwner(owner), mUnits(nameUnits) {}
        std::int32_t Read(std::span<std::uint8_t> buffer, std::int32_t offset, std::int32_t count) override {
            // Taken before the base class reads, because reading moves the position and the
            // in-place key depends on where the block began.
            const auto at = Position();
            const auto n = FileStream::Read(buffer, offset, count);
            // A read may return fewer bytes than asked for. Just the n bytes that arrived,
            // starting at offset, are changed; touching more would garble the caller's buffer.
            auto bytes = buffer.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(n));
            if (mOwner.mForm == Packages::StoredForm::Xor) {
                // One key byte for the whole file, so the position plays no part.
                for (auto& b : bytes) b ^= mOwner.mXor;
            } else {
                // The key repeats with the file position, shifted by the length of the bundle
                // name. A read from the middle of the file is right only with its true start.
                Packages::XorInPlace(bytes, static_cast<std::uint64_t>(at), mUnits, mOwner.mInPlace);
            }
            return n;
        }

    private:
        const TestDecryption& mOwner;
        std::size_t mUnits;
    };

    Packages::DecryptResult Open(const Packages::DecryptFileInfo& info) {
        // No stream is given, just the number of bytes to skip. The library then opens the file
        // itself from there.
        if (mForm == Packages::StoredForm::Offset) return {nullptr, Packages::kStoredFormOffset};
        // The length of the name is passed along for the in-place key; for "base" it is 4. The xor
        // form ignores it.
        return {std::make_shared<XorStream>(info.FileLoadPath, *this, info.BundleName.size()), std::nullopt};
    }

    Packages::StoredForm mForm;
    std::uint8_t mXor;
    std::array<std::uint8_t, 12> mInPlace;
};

TEST_F(PackageLoad, EncryptedBundlesOpenThroughTheirDecryptionService) {
    for (const auto form : {Packages::StoredForm::Xor, Packages::StoredForm::Offset, Packages::StoredForm::InPlace}) {
        SCOPED_TRACE(std::string(Packages::StoredFormName(form)));
        // "Fixture" exists from the previous round and cannot be created twice, so the library
        // starts over.
        Packages::ContentPackages::Destroy();
        Packages::ContentPackages::Initialize();
        Build(Packages::StoredFormName(form));
        // Made after Build, which draws new keys in each round.
        auto service = std::make_shared<TestDecryption>(form, mXorKey, mInPlaceKey);
        auto package = Init(Packages::OfflinePlayModeParameters{{false, service}});
        auto h = package->LoadAssetAsync("UI/atlas", TypeOf<Engine::SpriteAtlas>());
        ASSERT_TRUE(Frames(h));
        EXPECT_EQ(h->LastError(), "");
        EXPECT_NE(h->AssetObject().As<Engine::SpriteAtlas>()->GetSprite("left"), nullptr);
        EXPECT_EQ(package->LoadAssetSync("Text/hello", TypeOf<Engine::TextAsset>())->AssetObject().As<Engine::TextAsset>()->Text(),
                  "Hello, loads.\n");
        // The raw file is stored as it is.
        EXPECT_EQ(package->LoadRawFileSync("Video/intro")->LastError(), "");
    }
    Packages::ContentPackages::Destroy();
    Packages::ContentPackages::Initialize();
    // The files are still those of the last round, stored in-place, and the manifest marks them as
    // encrypted. The load must fail with a message and not try to read them as plain.
    auto package = Init();  // no service for encrypted bundles
    EXPECT_NE(package->LoadAssetSync("Text/hello", TypeOf<Engine::TextAsset>())->LastError().find("no decryption service"),
              std::string::npos);
}

TEST_F(PackageLoad, ASyncLoadOfABundleStillOpeningWaitsOnlyWhenTheSwitchIsOn) {
    Build("offset");
    // Open returns for the offset form before either key is used, so the key arguments do not
    // matter.
    auto service = std::make_shared<TestDecryption>(Packages::StoredForm::Offset, 0, std::array<std::uint8_t, 12>{});
    auto package = Init(Packages::OfflinePlayModeParameters{{false, service}});
    std::latch gate(1);
    service->gate = &gate;
    auto async = package->LoadAssetAsync("Text/hello", TypeOf<Engine::TextAsset>());
    // The worker is inside the service once the bundle shows as loading.
    ASSERT_TRUE(Testing::WaitUntil([&] { return service->entered.load(); }, [] {}));
    // Config/table lies in "base", the bundle the worker is still opening. With the switch off the
    // call has to return with an error; if it waited, the test would hang, as nobody has opened
    // the gate yet.
    const auto refused = package->LoadAssetSync("Config/table", TypeOf<Engine::DataAsset>());
    EXPECT_NE(refused->LastError().find("is loading asynchronously and SyncLoadAssetInAsyncLoadBundle is off"), std::string::npos)
        << refused->LastError();

    Packages::ContentPackages::SetSyncLoadAssetInAsyncLoadBundle(true);
    // The main thread is about to block in the load, so another thread must open the gate.
    std::thread opener([&] {
        // Gives the load time to reach its wait before the gate opens; opened at once, the bundle
        // might be ready and no wait would be tested.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        gate.count_down();
    });
    const auto waited = package->LoadAssetSync("Config/table", TypeOf<Engine::DataAsset>());
    // Joined before the checks, so the thread has finished with the latch on the stack.
    opener.join();
    EXPECT_EQ(waited->LastError(), "");
    // The worker is done, but the first handle still needs a frame to complete.
    ASSERT_TRUE(Frames(async));
    EXPECT_EQ(async->LastError(), "");
}

TEST_F(PackageLoad, ScenesLoadSingleAdditiveAndSuspendedAndUnload) {
    Build();
    auto package = Init();
    auto one = package->LoadSceneAsync("Scenes/one", Engine::LoadSceneMode::Single, false);
    ASSERT_TRUE(Frames(one));
    EXPECT_EQ(one->LastError(), "");
    EXPECT_TRUE(one->IsMainScene());
    // The scene takes the full location as its name, unlike an asset, which takes the last part.
    EXPECT_EQ(one->SceneObject().Name(), "Scenes/one");
    EXPECT_EQ(Engine::Scenes::GetActiveScene(), one->SceneObject());

    // The last argument holds the scene back until UnSuspend.
    auto two = package->LoadSceneAsync("Scenes/two", Engine::LoadSceneMode::Additive, true);
    for (int i = 0; i < 5; ++i) Engine::RunFrame();
    EXPECT_FALSE(two->IsDone());
    // A held scene stops at 0.9. Code that waits for 1 without calling UnSuspend would wait
    // forever.
    EXPECT_FLOAT_EQ(two->Progress(), 0.9f);
    EXPECT_TRUE(two->UnSuspend());
    ASSERT_TRUE(Frames(two));
    EXPECT_EQ(two->LastError(), "");
    EXPECT_FALSE(two->IsMainScene());
    // The additive scene has joined the first one and not replaced it; it also becomes active only
    // when asked to, below.
    EXPECT_EQ(Engine::Scenes::LoadedScenes().size(), 2u);
    EXPECT_TRUE(two->ActivateScene());
    EXPECT_EQ(Engine::Scenes::GetActiveScene(), two->SceneObject());
    auto unload = two->UnloadAsync();
    ASSERT_TRUE(Frames(unload));
    EXPECT_EQ(unload->LastError(), "");
    EXPECT_EQ(Engine::Scenes::LoadedScenes().size(), 1u);
    // Once unloaded there is nothing left to release, and the call says so by its result.
    EXPECT_FALSE(two->UnSuspend());

    auto missing = package->LoadSceneAsync("Text/hello", Engine::LoadSceneMode::Single, false);
    // Checked without running a frame, so the refusal must be on the handle when the call returns.
    EXPECT_NE(missing->LastError().find("is no scene of package Fixture"), std::string::npos);
}

TEST_F(PackageLoad, EditorSimulationLoadsFromTheSourceFolderInTheEditorOnly) {
    // The bundles are built in-place and the parameters below set no decryption service, so assets
    // that load here do not come from those bundles.
    Build("in-place", true);
    // The root is the folder above "Fixture"; the package name given to SimulateBuild picks the
    // folder inside it.
    Packages::EditorSimulateModeHelper::SetSourceRoot(mFolder / "source");
    Packages::EditorSimulateModeParameters parameters;
    parameters.SimulateManifestFilePath = Packages::EditorSimulateModeHelper::SimulateBuild("Fixture");
    auto package = Init(parameters);
    // A change to the source shows without a build.
    mFolder.Write("source/Fixture/intro.mp4", "edited");
    EXPECT_EQ(package->LoadAssetSync("Text/hello", TypeOf<Engine::TextAsset>())->AssetObject().As<Engine::TextAsset>()->Text(),
              "Hello, loads.\n");
    EXPECT_EQ(package->LoadRawFileSync("Video/intro")->GetRawFileData().size(), 5000u);

    // Frees the name "Fixture" for the second package.
    Packages::ContentPackages::Destroy();
    Packages::ContentPackages::Initialize();
    // The same files, but the application no longer reports itself as the editor.
    Build("plain", false);
    auto outside = Packages::ContentPackages::CreatePackage("Fixture")->InitializeAsync(parameters);
    // Refused within the call: the operation is done before any frame has run.
    EXPECT_TRUE(outside->IsDone());
    EXPECT_EQ(outside->LastError(), "EditorSimulateMode runs only in the editor.");
}

}  // namespace
