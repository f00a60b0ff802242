/*
 * Holds the process-wide application state behind static functions: a description built on demand,
 * a frame-rate target, and the quit, pause and play flags. The first Info() builds the description
 * from the environment unless Configure has installed one, and the getters for paths, version and
 * language read through it. That description and the frame rate have no lock, so they must be
 * settled before other threads read them; a mutex ties the exit code to the quit flag. Quit and
 * SetPaused also announce the change, through the Quitting event and the World.
 */
#include "platform/engine/services/app/Application.h"
#include "platform/engine/services/app/ApplicationEvents.h"

#include "platform/engine/World.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <system_error>

namespace Engine {
namespace {

namespace fs = std::filesystem;

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// $XDG_<kind>_HOME, else $HOME/<fallback>, else the temporary folder.
fs::path UserFolder(const char* xdgVariable, const char* homeFallback) {
    // A relative XDG path is ignored, as the XDG rules ask. With XDG_DATA_HOME unset and
    // HOME=/home/a, the data folder becomes /home/a/.local/share.
    if (auto xdg = Environment(xdgVariable); !xdg.empty() && fs::path(xdg).is_absolute()) return xdg;
    if (auto home = Environment("HOME"); !home.empty()) return fs::path(home) / homeFallback;
    return fs::temp_directory_path();
}

fs::path ExecutableFolder() {
    std::error_code ec;
    const auto exe = fs::read_symlink("/proc/self/exe", ec);
    // Without a readable /proc link the working directory stands in for the executable's folder.
    return ec ? fs::current_path() : exe.parent_path();
}

SystemLanguage LocaleLanguage() {
    // The precedence of the C library: LC_ALL, then LC_MESSAGES, then LANG.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (auto value = Environment(name); !value.empty()) return SystemLanguageFromLocale(value);
    // Reached only when all three are unset or empty; a set but unlisted locale has already
    // returned Unknown.
    return SystemLanguage::English;
}

struct ApplicationState {
    std::optional<ApplicationInfo> info;
    int targetFrameRate = -1;
};

ApplicationState& State() {
    static ApplicationState state;
    return state;
}

std::atomic<bool> gQuitRequested{false};
std::mutex gQuitMutex;
bool gPaused = false;  // main thread
std::atomic<bool> gPlaying{true};
int gExitCode = 0;

void CreateFolders(const ApplicationInfo& info) {
    // A folder that cannot be made shows up as a failed write later, where
    // the writer can report it with its own context.
    std::error_code ec;
    for (const auto* path : {&info.persistentDataPath, &info.temporaryCachePath})
        if (!path->empty()) fs::create_directories(*path, ec);
}

}  // namespace

ApplicationInfo ApplicationInfo::FromEnvironment(std::string identifier, std::string version) {
    ApplicationInfo info;
    const fs::path data = ExecutableFolder();
    info.dataPath = data.string();
    info.streamingAssetsPath = (data / "StreamingAssets").string();
    info.persistentDataPath = (UserFolder("XDG_DATA_HOME", ".local/share") / identifier).string();
    info.temporaryCachePath = (UserFolder("XDG_CACHE_HOME", ".cache") / identifier).string();
    info.systemLanguage = LocaleLanguage();
    // Moved only here, because both per-user paths above are built from it.
    info.identifier = std::move(identifier);
    info.version = std::move(version);
    return info;
}

const ApplicationInfo& Application::Info() {
    auto& s = State();
    if (!s.info) {
        s.info = ApplicationInfo::FromEnvironment();
        CreateFolders(*s.info);
    }
    // Callers get a reference into the shared state, so a later Configure or Reset changes or ends
    // what they hold.
    return *s.info;
}

const std::string& Application::Identifier() { return Info().identifier; }
const std::string& Application::Version() { return Info().version; }
RuntimePlatform Application::Platform() { return Info().platform; }
bool Application::IsEditor() { return Info().isEditor; }
const std::string& Application::DataPath() { return Info().dataPath; }
const std::string& Application::PersistentDataPath() { return Info().persistentDataPath; }
const std::string& Application::StreamingAssetsPath() { return Info().streamingAssetsPath; }
const std::string& Application::TemporaryCachePath() { return Info().temporaryCachePath; }
SystemLanguage Application::SystemLanguage() { return Info().systemLanguage; }

int Application::TargetFrameRate() { return State().targetFrameRate; }
void Application::SetTargetFrameRate(int framesPerSecond) {
    // Zero and negative rates collapse to -1: 60 stays 60, 0 becomes -1.
    State().targetFrameRate = framesPerSecond > 0 ? framesPerSecond : -1;
}

void Application::Quit(int exitCode) {
    {
        // Test and set happen under one lock, so of several racing callers one stores its code and
        // goes on to raise the event; the others return.
        const std::lock_guard lock(gQuitMutex);
        if (gQuitRequested.load()) return;
        gExitCode = exitCode;
        gQuitRequested.store(true);
    }
    // Raised after the lock is released, so a handler may call Quit or ExitCode without
    // deadlocking.
    ApplicationEvents::Quitting().Invoke();
}

Framework::MulticastDelegate<void()>& ApplicationEvents::Quitting() {
    static Framework::MulticastDelegate<void()> event;
    return event;
}

bool Application::QuitRequested() noexcept { return gQuitRequested.load(); }

int Application::ExitCode() noexcept {
    const std::lock_guard lock(gQuitMutex);
    return gExitCode;
}

void Application::Configure(ApplicationInfo info) {
    // Must come before the move, which empties the paths read here.
    CreateFolders(info);
    State().info = std::move(info);
}

bool Application::IsPlaying() noexcept { return gPlaying.load(); }

void Application::SetIsPlaying(bool playing) noexcept { gPlaying.store(playing); }

bool Application::IsPaused() noexcept { return gPaused; }

void Application::SetPaused(bool paused) {
    if (gPaused == paused) return;
    // Stored before the World is told, so a behaviour asking IsPaused during the notification sees
    // the new value.
    gPaused = paused;
    World::Get().RaiseApplicationPause(paused);
}

void Application::Reset() {
    gPaused = false;
    // Drops the description too; the next Info() reads the environment again.
    State() = ApplicationState{};
    const std::lock_guard lock(gQuitMutex);
    gQuitRequested.store(false);
    gExitCode = 0;
}

}  // namespace Engine
