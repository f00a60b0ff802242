// Requests through IHttpManager and its default transport beside one curl
// run fetching the same URLs from the same nginx on loopback: 1,000 small
// files one after another (and all issued at once), and one 100 MB file.
// The manager's requests are issued on the engine's main thread, which runs
// frames while it waits, so each completion takes the hop back to it.

#include "framework/http/HttpRequestParam.h"
#include "framework/http/IHttpManager.h"
#include "framework/module/FrameworkManager.h"
#include "net/NetTypes.h"
#include "net/engine/HttpClientHelper.h"
#include "platform/engine/Engine.h"
#include "platform/engine/services/Console.h"
#include "platform/http/HttpClient.h"
#include "support/Command.h"
#include "support/http/NginxServer.h"
#include "support/TempFolder.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Framework::Http::HttpRequestParam;
using Framework::Http::IHttpHandle;
using Framework::Http::IHttpManager;

// Measures downloads through the manager, through the HTTP client alone and through a curl
// process. One Peer, built on first use and shared by all benchmarks, prepares the engine and
// manager, the served files and a config for each curl run. The manager's benchmarks request
// handles, run frames until they are done, check them and release them, while the curl ones start
// one process per iteration. Every iteration moves either the thousand small files or the one
// large file, so rates can be compared within each group.
constexpr int kSmallRequests = 1000;
constexpr std::uintmax_t kLargeBytes = 100'000'000;

// The server and the folder are members, so they exist before the constructor body writes into
// them. The manager is only pointed at: Peer does not delete it.
struct Peer {
    Testing::NginxServer nginx;
    Testing::TempFolder folder;
    std::vector<std::string> smallUrls;
    std::string largeUrl;
    std::filesystem::path smallConfig;
    std::filesystem::path largeConfig;
    std::filesystem::path largeKeptConfig;
    IHttpManager* http = nullptr;

    Peer() {
        Engine::Console::SetEcho(false);
        Engine::Reset();
        // The order matters for what follows: types are registered before the manager is created,
        // and the helper is set before the first request.
        Framework::Net::RegisterNetTypes();
        http = Framework::FrameworkManager::CreateManager<IHttpManager>();
        http->SetHttpHelper(std::make_shared<EngineFramework::HttpClientHelper>());

        std::string smallList;
        for (int i = 0; i < kSmallRequests; ++i) {
            const std::string name = "small" + std::to_string(i) + ".txt";
            // The temporary stream closes at the end of the statement, so the file is complete
            // before anything can ask for it.
            std::ofstream(nginx.DocumentRoot() / name) << "a small answer of forty-odd bytes, #" << i;
            smallUrls.push_back(nginx.Url("/" + name));
            // Each url line has its own output line, since curl matches them in order. One process
            // thus fetches the whole list and can reuse its connection.
            smallList += "url = \"" + smallUrls.back() + "\"\noutput = \"/dev/null\"\n";
        }
        smallConfig = folder.Write("small.curl", smallList);
        const auto large = nginx.DocumentRoot() / "large.bin";
        std::ofstream(large, std::ios::binary).close();
        // Growing the empty file fills it with zero bytes, so no 100 MB buffer has to be written
        // from here.
        std::filesystem::resize_file(large, kLargeBytes);
        largeUrl = nginx.Url("/large.bin");
        largeConfig = folder.Write("large.curl", "url = \"" + largeUrl + "\"\noutput = \"/dev/null\"\n");
        largeKeptConfig = folder.Write("kept.curl", "url = \"" + largeUrl + "\"\noutput = \"" +
                                                        (folder / "kept.bin").string() + "\"\n");
    }

    // Handles are awaited in order, but a frame run for one may complete others too, and those
    // then cost a single check. There is no time limit here: the loop relies on every request
    // ending, in success or error. It must run on the engine's main thread, as it drives the
    // frames itself.
    void Await(const std::vector<IHttpHandle*>& handles) const {
        for (IHttpHandle* handle : handles) {
            while (!handle->IsDone()) {
                Engine::RunFrame();
                std::this_thread::yield();
            }
        }
    }

    // The caller owns the release of the handle and must read the error or bytes before it.
    IHttpHandle* Request(const std::string& url) const {
        return http->Request(url, HttpRequestParam::Create("GET", std::nullopt, "", "arraybuffer", 60));
    }
};

Peer& ThePeer() {
    // Every benchmark makes its first call here ahead of its timed loop, so the setup is not
    // measured.
    static Peer peer;
    return peer;
}

void Curl(benchmark::State& state, const std::filesystem::path& config) {
    // With -f an HTTP error status becomes a failing exit code, and --noproxy keeps proxy settings
    // from the environment out of the measurement. The single quotes carry spaces in the path, but
    // the path must not contain a single quote.
    const std::string command = "curl -s -f --noproxy '*' -K '" + config.string() + "'";
    for (auto _ : state) {
        // The time includes starting the process, once per iteration, which is spread over a
        // thousand files in the small run.
        if (Framework::Testing::RunCommand(command).status != 0) state.SkipWithError("curl failed");
    }
}

void BM_Manager_SmallOneAfterAnother(benchmark::State& state) {
    Peer& peer = ThePeer();
    for (auto _ : state) {
        for (const std::string& url : peer.smallUrls) {
            IHttpHandle* handle = peer.Request(url);
            // The next request is not issued until this one is done, so at most one is in flight.
            peer.Await({handle});
            // Marks the run as failed but doesn't leave the function, so the handle is still
            // released.
            if (!handle->Error().empty()) state.SkipWithError(handle->Error().c_str());
            handle->Release();
        }
    }
    state.SetItemsProcessed(state.iterations() * kSmallRequests);
}

void BM_Manager_SmallAllAtOnce(benchmark::State& state) {
    Peer& peer = ThePeer();
    for (auto _ : state) {
        std::vector<IHttpHandle*> handles;
        handles.reserve(peer.smallUrls.size());
        // All requests are issued before the first frame is run to wait for them.
        for (const std::string& url : peer.smallUrls) handles.push_back(peer.Request(url));
        peer.Await(handles);
        for (IHttpHandle* handle : handles) {
            if (!handle->Error().empty()) state.SkipWithError(handle->Error().c_str());
            handle->Release();
        }
    }
    state.SetItemsProcessed(state.iterations() * kSmallRequests);
}

void BM_Curl_SmallOneAfterAnother(benchmark::State& state) {
    Curl(state, ThePeer().smallConfig);
    state.SetItemsProcessed(state.iterations() * kSmallRequests);
}

void BM_Manager_Large(benchmark::State& state) {
    Peer& peer = ThePeer();
    for (auto _ : state) {
        IHttpHandle* handle = peer.Request(peer.largeUrl);
        peer.Await({handle});
        // The bytes are tested for null first, so a request that failed without a body is reported
        // too.
        if (!handle->Bytes() || handle->Bytes()->size() != kLargeBytes) state.SkipWithError("short download");
        handle->Release();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kLargeBytes));
}

void BM_Curl_Large(benchmark::State& state) {
    Curl(state, ThePeer().largeConfig);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kLargeBytes));
}

// What the manager's figure is made of: the client alone, and curl when it
// too has to keep what it fetched.
void BM_Client_Large(benchmark::State& state) {
    Peer& peer = ThePeer();
    for (auto _ : state) {
        // Send takes the request by move, so each pass builds a new one.
        Http::HttpRequest request;
        request.url = peer.largeUrl;
        const auto outcome = Http::HttpClient::Shared().Send(std::move(request));
        while (!outcome.IsDone()) std::this_thread::yield();
        // The wait above spins without running frames, so this figure holds no hop to the main
        // thread.
        if (outcome.Result()->body.size() != kLargeBytes) state.SkipWithError("short download");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kLargeBytes));
}

void BM_Curl_LargeKept(benchmark::State& state) {
    // Every iteration writes to the same path, so the disk holds one copy however many runs there
    // are.
    Curl(state, ThePeer().largeKeptConfig);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kLargeBytes));
}

// Real time is used here and below because the work happens largely in other threads and
// processes, which the calling thread's CPU time would miss. The count is fixed at ten so that the
// library doesn't choose a different one for each benchmark.
BENCHMARK(BM_Manager_SmallOneAfterAnother)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_Curl_SmallOneAfterAnother)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_Manager_SmallAllAtOnce)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_Manager_Large)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_Curl_Large)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_Client_Large)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_Curl_LargeKept)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
