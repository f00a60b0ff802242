// The file log sink's lines per second beside buffered fprintf of the same
// lines to the same file, and beside fprintf flushed after every line, which
// is what the sink promises: each line reaches the system as it comes.

#include "engine/log/FileLogHelper.h"
#include "platform/engine/services/app/Application.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr const char* kMessage = "frame 4711 took 16 ms on the main thread";

// A persistent folder of its own for the whole run.
const fs::path& Folder() {
    static const fs::path folder = [] {
        std::string pattern = (fs::temp_directory_path() / "corvel-log-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        Engine::ApplicationInfo info = Engine::ApplicationInfo::FromEnvironment();
        info.persistentDataPath = pattern;
        info.temporaryCachePath = pattern;
        Engine::Application::Configure(info);
        return fs::path(pattern);
    }();
    return folder;
}

fs::path LogFile() { return Folder() / "runtime_log.log"; }

void Fresh() {
    std::error_code ignored;
    fs::remove(LogFile(), ignored);
}

// The sink's own line: "[HH:mm:ss][Info]:message", the time read per line.
void WriteLine(std::FILE* file) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    std::fprintf(file, "[%02d:%02d:%02d][Info]:%s\n", local.tm_hour, local.tm_min, local.tm_sec, kMessage);
}

void BM_FileLogHelper(benchmark::State& state) {
    Fresh();
    EngineFramework::FileLogHelper sink;
    for (auto _ : state) sink.Log(Framework::LogLevel::Info, kMessage);
    sink.Destroy();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FileLogHelper);

void BM_BufferedFprintf(benchmark::State& state) {
    Fresh();
    std::FILE* file = std::fopen(LogFile().c_str(), "a");
    for (auto _ : state) WriteLine(file);
    std::fclose(file);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BufferedFprintf);

void BM_FprintfFlushedPerLine(benchmark::State& state) {
    Fresh();
    std::FILE* file = std::fopen(LogFile().c_str(), "a");
    for (auto _ : state) {
        WriteLine(file);
        std::fflush(file);
    }
    std::fclose(file);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FprintfFlushedPerLine);

struct RemoveFolder {
    ~RemoveFolder() {
        std::error_code ignored;
        fs::remove_all(Folder(), ignored);
    }
} removeFolder;

}  // namespace

BENCHMARK_MAIN();
