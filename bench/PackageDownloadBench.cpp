// The package downloader (SHA-256 check, fsync and rename of every file)
// beside `curl --parallel --parallel-max 10` writing the same files followed
// by `sha256sum` and `sync` of them, so that both do the same work; curl
// alone beside them. One nginx on 127.0.0.1 serves both.
#include "platform/engine/Engine.h"
#include "platform/engine/services/Console.h"
#include "platform/packages/Digest.h"
#include "platform/packages/runtime/ContentPackages.h"
#include "platform/packages/runtime/Remote.h"
#include "platform/packages/runtime/Services.h"

#include "support/Command.h"
#include "support/http/NginxServer.h"
#include "support/TempFolder.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <random>

namespace {

namespace fs = std::filesystem;

// Times fetching the same two file sets from a local server, through the package downloader and
// through curl. The first call to Shared builds one Peer, which holds the server, fills its
// document root and writes a curl config listing the files; that happens before the timed loops.
// The downloader gets its URLs from Hosts, which gives one address for both main and fallback, and
// is waited for by running engine frames. curl runs as a child command and reads its URLs from the
// config.
class Hosts final : public Packages::IRemoteServices {
public:
    explicit Hosts(std::string host) : mHost(std::move(host)) {}
    std::string GetRemoteMainURL(std::string_view fileName) override { return mHost + "/" + std::string(fileName); }
    std::string GetRemoteFallbackURL(std::string_view fileName) override { return GetRemoteMainURL(fileName); }

private:
    std::string mHost;
};

// One set seen from both sides: file descriptions for the downloader, a config and an output
// folder for curl. bytes sums the file sizes and feeds the byte rate.
struct FileSet {
    std::vector<Packages::BundleInfo> files;
    fs::path curlConfig;
    fs::path outputFolder;  // where curl writes
    std::int64_t bytes = 0;
};

struct Peer {
    Testing::NginxServer nginx;
    Testing::TempFolder folder;
    FileSet small, large;

    Peer() {
        Engine::Console::SetEcho(false);
        Engine::Reset();
        Packages::ContentPackages::Initialize();
        // 2,000 files of 16 KiB, 32,768,000 bytes, bring out the cost per file; four of 64 MiB,
        // 256 MiB together, bring out the throughput.
        small = Make("small", 2000, 16 << 10);
        large = Make("large", 4, 64 << 20);
    }

    FileSet Make(const std::string& kind, int count, std::size_t size) {
        FileSet set;
        // Seeded with the count, so a set has the same bytes on each run; one generator runs on
        // across the files, so their contents differ.
        std::mt19937_64 random(count);
        std::string config;
        for (int i = 0; i < count; ++i) {
            std::vector<std::uint8_t> bytes(size);
            // Fills whole 8-byte words; a size that is no multiple of 8 would leave its last bytes
            // zero.
            for (std::size_t j = 0; j + 8 <= size; j += 8) {
                const std::uint64_t v = random();
                std::memcpy(bytes.data() + j, &v, 8);
            }
            Packages::BundleInfo info;
            info.name = kind + std::to_string(i);
            info.size = size;
            info.sha256 = Packages::Sha256Hex(bytes);
            // Takes the first 32 of the 64 hex digits, so the file name changes with the content.
            info.fileName = info.name + "_" + info.sha256.substr(0, 32) + ".bundle";
            std::ofstream(nginx.DocumentRoot() / info.fileName, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(size));
            const fs::path out = folder / ("curl-" + kind) / info.fileName;
            // curl pairs a url line with the output line that follows it.
            config += "url = \"" + nginx.Url("/" + info.fileName) + "\"\noutput = \"" + out.string() + "\"\n";
            set.bytes += static_cast<std::int64_t>(size);
            set.files.push_back(std::move(info));
        }
        set.outputFolder = folder / ("curl-" + kind);
        // curl does not create missing output folders by itself unless told to.
        fs::create_directories(set.outputFolder);
        set.curlConfig = folder.Write(kind + ".curl", config);
        return set;
    }
};

Peer& Shared() {
    static Peer peer;
    return peer;
}

void Ours(benchmark::State& state, FileSet& set) {
    Peer& peer = Shared();
    const fs::path cache = peer.folder / "cache";
    for (auto _ : state) {
        state.PauseTiming();
        // Done with the clock stopped, so each pass starts without a cache folder and has the
        // whole set to fetch.
        fs::remove_all(cache);
        state.ResumeTiming();
        Packages::ResourceDownloaderOperation::Settings settings;
        settings.remote = std::make_shared<Hosts>(peer.nginx.Url(""));
        settings.cacheFolder = cache;
        auto downloader = std::make_shared<Packages::ResourceDownloaderOperation>("Bench", set.files, settings);
        // Only starts the work; the loop below runs engine frames until it is done, and those
        // frames are timed too.
        downloader->BeginDownload();
        while (!downloader->IsDone()) Engine::RunFrame();
        if (!downloader->LastError().empty()) state.SkipWithError(downloader->LastError().c_str());
    }
    state.SetBytesProcessed(state.iterations() * set.bytes);
}

void Curl(benchmark::State& state, FileSet& set, bool checkAndSync) {
    // -f turns an HTTP error status into a failed exit, and --noproxy keeps the local address away
    // from a proxy set in the environment.
    std::string command =
        "curl -s --no-progress-meter -f --noproxy '*' --parallel --parallel-max 10 -K '" + set.curlConfig.string() + "'";
    // Through the folder: 2,000 paths overflow one shell argument.
    if (checkAndSync) command += " && cd '" + set.outputFolder.string() + "' && sha256sum -- * > /dev/null && sync -- *";
    for (auto _ : state) {
        // The steps are chained with &&, so a failure in curl, sha256sum or sync shows up here as
        // a non-zero status.
        if (Framework::Testing::RunCommand(command).status != 0) state.SkipWithError("curl failed");
    }
    state.SetBytesProcessed(state.iterations() * set.bytes);
}

void BM_Downloader_Small(benchmark::State& state) { Ours(state, Shared().small); }
void BM_CurlChecked_Small(benchmark::State& state) { Curl(state, Shared().small, true); }
void BM_CurlAlone_Small(benchmark::State& state) { Curl(state, Shared().small, false); }
void BM_Downloader_Large(benchmark::State& state) { Ours(state, Shared().large); }
void BM_CurlChecked_Large(benchmark::State& state) { Curl(state, Shared().large, true); }
void BM_CurlAlone_Large(benchmark::State& state) { Curl(state, Shared().large, false); }

}  // namespace

// Wall time, because curl works in child processes whose CPU time this thread's clock leaves out.
// The pass count is fixed at five for both sides.
BENCHMARK(BM_Downloader_Small)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_CurlChecked_Small)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_CurlAlone_Small)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Downloader_Large)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_CurlChecked_Large)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_CurlAlone_Large)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

BENCHMARK_MAIN();
