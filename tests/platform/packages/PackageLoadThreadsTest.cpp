/*
 * Queues 240 asynchronous loads of three kinds while frames run and a few synchronous loads cut
 * in, then checks the completion thread, the results and that dropping the handles closes the
 * bundles.
 */
#include "PackageFixture.h"

#include "platform/engine/asset/SpriteAtlas.h"

namespace {

using Framework::TypeOf;

class PackageLoadThreads : public Testing::PackageFixture {};

// Many loads at once on the worker; every completion on the main thread,
// each once, and every bundle given back at the end.
TEST_F(PackageLoadThreads, ManyAsyncLoadsCompleteOnTheMainThread) {
    Build();
    auto package = Init(Packages::OfflinePlayModeParameters{{true, nullptr}});
    const char* locations[] = {"Text/hello", "Config/table", "UI/tex", "UI/corner", "UI/atlas", "Mat/glow"};
    std::vector<std::shared_ptr<Packages::AssetHandle>> handles;
    std::vector<std::shared_ptr<Packages::SubAssetsHandle>> subs;
    std::vector<std::shared_ptr<Packages::RawFileHandle>> raws;
    int completions = 0;
    int offMain = 0;
    // Plain ints suffice as long as the callbacks stay on the main thread, and offMain is what
    // checks that.
    auto count = [&] {
        ++completions;
        if (!Engine::IsMainThread()) ++offMain;
    };
    // Of eight rounds in a row six load an asset, one sub-assets and one a raw file, so 240 rounds
    // give 180, 30 and 30 handles.
    for (int i = 0; i < 240; ++i) {
        if (i % 8 == 6) {
            subs.push_back(package->LoadSubAssetsAsync("UI/sheet", TypeOf<Engine::Sprite>(), i % 3));
            subs.back()->AddCompleted(count);
        } else if (i % 8 == 7) {
            raws.push_back(package->LoadRawFileAsync("Video/intro", i % 3));
            raws.back()->AddCompleted(count);
        } else {
            handles.push_back(package->LoadAssetAsync(locations[i % 6], TypeOf<Framework::Object>(), i % 3));
            handles.back()->AddCompleted(count);
        }
        // Some sync loads meet bundles the worker is opening.
        if (i % 40 == 0) {
            Packages::ContentPackages::SetSyncLoadAssetInAsyncLoadBundle(true);
            // The handle is a temporary that dies with this statement, so it must not keep a
            // bundle open for the count at the end.
            EXPECT_EQ(package->LoadAssetSync("UI/atlas", TypeOf<Engine::SpriteAtlas>())->LastError(), "");
        }
        if (i % 16 == 0) Engine::RunFrame();
    }
    ASSERT_TRUE(Testing::WaitUntil([&] { return completions == 240; }, [] { Engine::RunFrame(); }));
    EXPECT_EQ(offMain, 0);
    for (const auto& h : handles) EXPECT_EQ(h->LastError(), "");
    for (const auto& h : subs) EXPECT_EQ(h->AllAssetObjects().size(), 2u);
    for (const auto& h : raws) EXPECT_EQ(h->GetRawFileData().size(), 5000u);
    // No Release is called; dropping the last references has to be enough.
    handles.clear();
    subs.clear();
    raws.clear();
    EXPECT_EQ(package->OpenBundleCount(), 0u);
}

}  // namespace
