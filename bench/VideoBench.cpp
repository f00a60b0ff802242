/*
 * Measures how many frames per second the video decoder component delivers to its texture, against
 * an ffmpeg process decoding the same clip. ClipPath has ffmpeg generate the clip on first use,
 * and both benchmarks read that one file. The decoder gets the file's bytes in memory and is
 * driven by engine frames until all frames are uploaded. Both report the same frame count per pass
 * over wall time, so their fps counters compare; an ffmpeg that cannot be run aborts the process.
 */
#include "media/MediaTypes.h"
#include "media/video/SandpiperVideoDecoder.h"
#include "platform/engine/Engine.h"
#include "platform/engine/object/SceneObject.h"
#include "platform/engine/services/Console.h"
#include "platform/ui/graphics/Graphic.h"
#include "platform/ui/layout/RectTransform.h"

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int kFrames = 120;

// Runs a program from its argument vector, without a shell; its exit status.
int Spawn(const std::vector<std::string>& arguments) {
    // The pointers borrow the strings' own storage, so the arguments must outlive the call. The
    // list needs at least one entry, the program, and the array must end in a null pointer.
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawnp searches PATH and returns an error number directly rather than setting errno,
    // so any nonzero result means no child was started.
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal has no exit status and gives -1, so a caller comparing with 0
    // catches that as well.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A temporary folder, removed at exit.
struct Folder {
    // The process id in the name keeps two runs at the same time out of each other's folder.
    Folder() : path(std::filesystem::temp_directory_path() / ("corvel-video-bench-" + std::to_string(getpid()))) {
        std::filesystem::create_directories(path);
    }
    ~Folder() {
        // The error_code overload reports a failed removal instead of throwing, which in a
        // destructor would end the process.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
};

// A 1080p x264 clip made once per process.
const std::string& ClipPath() {
    // The folder must be initialised before the path, whose initialiser writes the clip into it.
    static const Folder folder;
    static const std::string path = [] {
        const std::string file = (folder.path / "clip.mp4").string();
        const int status = Spawn({"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                  "testsrc=size=1920x1080:rate=30", "-frames:v", std::to_string(kFrames), "-c:v",
                                  "libx264", "-pix_fmt", "yuv420p", file});
        if (status != 0) std::abort();
        return file;
    }();
    return path;
}

std::vector<std::uint8_t> ClipBytes() {
    std::ifstream in(ClipPath(), std::ios::binary);
    // The iterators read the stream unformatted, so bytes that look like whitespace are kept.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every frame of the clip decoded and uploaded through the decoder.
void BM_DecoderFrames(benchmark::State& state) {
    Framework::RegisterMediaTypes();
    Engine::Console::SetEcho(false);
    // Reading the bytes before the loop keeps making and loading the clip out of the timing.
    const auto bytes = ClipBytes();
    for (auto _ : state) {
        auto& object = Engine::SceneObject::Create("video");
        object.AddComponent<Engine::UI::RectTransform>();
        object.AddComponent<Engine::UI::RawImage>();
        auto& decoder = object.AddComponent<EngineFramework::SandpiperVideoDecoder>();
        if (decoder.PlayWithData(bytes) != 0) std::abort();
        // Far ahead of the stream's clock, so each ready frame is shown at once.
        decoder.SetPlaySpeed(1e6f);
        int shown = 0;
        // Progress is the number of uploads to the first texture, not the number of engine frames
        // run; while there is no texture yet it counts as 0.
        while (shown < kFrames) {
            while (!decoder.HasFrameReady()) {
            }
            Engine::RunFrame();
            shown = decoder.Texture(0) ? decoder.Texture(0)->ApplyCount() : 0;
        }
        // Stopping and resetting are timed along with creating the component, so a pass covers a
        // whole playback from setup to teardown.
        decoder.Stop();
        Engine::Reset();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(kFrames) * state.iterations(),
                                               benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecoderFrames)->Unit(benchmark::kMillisecond)->UseRealTime();

// The outside reference: ffmpeg decoding the same file to nothing.
void BM_FfmpegFrames(benchmark::State& state) {
    const std::string path = ClipPath();
    for (auto _ : state) {
        // Each pass includes starting the process; a thread count of 0 lets ffmpeg choose its own.
        if (Spawn({"ffmpeg", "-nostdin", "-loglevel", "error", "-threads", "0", "-i", path, "-f", "null", "-"}) != 0)
            std::abort();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(kFrames) * state.iterations(),
                                               benchmark::Counter::kIsRate);
}
// Wall time is needed because the work happens in a child process, which this process's own CPU
// time does not include.
BENCHMARK(BM_FfmpegFrames)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
