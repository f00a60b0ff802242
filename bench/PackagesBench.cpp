// Sync loads of small text assets from a built package beside std::ifstream
// reads of the same bytes from loose files.
#include "platform/engine/Engine.h"
#include "platform/engine/EngineTypes.h"
#include "platform/engine/services/app/Application.h"
#include "platform/engine/services/storage/BuiltinResources.h"
#include "platform/engine/services/Console.h"
#include "platform/packages/runtime/ContentPackages.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;
// Compares loading a text asset through the package system with reading a loose file. Fixture,
// made on the first call to TheFixture, writes 64 small files, has the pack tool build a package
// from them and opens it in offline mode. Both benchmarks then walk the same files in turn and
// build the name inside the timed loop, so that cost falls on both sides. The fixture is static,
// so its destructor clears up when the program exits.
constexpr int kAssets = 64;

struct Fixture {
    fs::path root;
    std::shared_ptr<Packages::ResourcePackage> package;

    Fixture() {
        std::string pattern = (fs::temp_directory_path() / "corvel-bench-XXXXXX").string();
        // mkdtemp replaces the six X's in place, so pattern holds the real path afterwards.
        if (!::mkdtemp(pattern.data())) std::abort();
        root = pattern;
        fs::create_directories(root / "source");
        nlohmann::json assets = nlohmann::json::array();
        for (int i = 0; i < kAssets; ++i) {
            // Sizes run from 200 to 263 bytes; t30 holds 230 times 'e'.
            std::ofstream(root / "source" / ("t" + std::to_string(i) + ".txt")) << std::string(200 + i, 'a' + i % 26);
            assets.push_back({{"location", "Text/t" + std::to_string(i)}, {"kind", "text"}, {"file", "t" + std::to_string(i) + ".txt"}});
        }
        nlohmann::json d = {{"package", "Bench"}, {"version", "1"}, {"bundles", {{{"name", "text"}, {"builtin", true}, {"assets", assets}}}}};
        std::ofstream(root / "description.json") << d.dump();
        const std::string command = std::string(CORVEL_PACK_TOOL) + " --source '" + (root / "source").string() + "' --description '" +
                                    (root / "description.json").string() + "' --out '" + (root / "out").string() + "' >/dev/null";
        // Without a package there is nothing to measure, so a failed tool run ends the program.
        if (std::system(command.c_str()) != 0) std::abort();
        Engine::RegisterEngineTypes();
        Engine::Console::SetEcho(false);
        Engine::Reset();
        Engine::ApplicationInfo info;
        // The built output that the offline package is read from, so it is set before the package
        // is opened.
        info.streamingAssetsPath = (root / "out" / "builtin").string();
        Engine::Application::Configure(info);
        Packages::ContentPackages::Initialize();
        package = Packages::ContentPackages::CreatePackage("Bench");
        auto op = package->InitializeAsync(Packages::OfflinePlayModeParameters{});
        while (!op->IsDone()) Engine::RunFrame();
        // Keep the bundle open, as a game does while its assets are in use.
        keep = package->LoadAssetSync("Text/t0", Framework::TypeOf<Engine::TextAsset>());
    }
    ~Fixture() {
        // The handle goes first, then the package system, then the files; the reverse would pull
        // the files from under an open package.
        keep.reset();
        Packages::ContentPackages::Destroy();
        fs::remove_all(root);
    }
    std::shared_ptr<Packages::AssetHandle> keep;
};

Fixture& TheFixture() {
    static Fixture fixture;
    return fixture;
}

void BM_PackageSyncLoadText(benchmark::State& state) {
    auto& f = TheFixture();
    int i = 0;
    for (auto _ : state) {
        // This handle is dropped at the end of each pass; the one in keep stays, so a pass does
        // not pay for opening the bundle again.
        auto h = f.package->LoadAssetSync("Text/t" + std::to_string(i++ % kAssets), Framework::TypeOf<Engine::TextAsset>());
        benchmark::DoNotOptimize(h->AssetObject().As<Engine::TextAsset>()->Text().size());
    }
}
BENCHMARK(BM_PackageSyncLoadText);

void BM_IfstreamReadText(benchmark::State& state) {
    auto& f = TheFixture();
    int i = 0;
    for (auto _ : state) {
        std::ifstream in(f.root / "source" / ("t" + std::to_string(i++ % kAssets) + ".txt"), std::ios::binary);
        // The extra parentheses make this a variable; without them the line would declare a
        // function.
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        benchmark::DoNotOptimize(text.size());
    }
}
BENCHMARK(BM_IfstreamReadText);

}  // namespace
BENCHMARK_MAIN();
