#pragma once

#include "platform/engine/services/app/SystemLanguage.h"

#include <cstdint>
#include <string>

namespace Engine {

enum class RuntimePlatform : std::int32_t {
    Linux = 0,
    Android = 1,
    ApplePhone = 2,
    AppleDesktop = 3,
    Windows = 4,
};

// What the running application is and where its files live.
struct ApplicationInfo {
    std::string identifier;
    std::string version;
    RuntimePlatform platform = RuntimePlatform::Linux;
    bool isEditor = false;
    std::string dataPath;             // the application's own read-only files
    std::string persistentDataPath;   // writable, kept across runs
    std::string streamingAssetsPath;  // built-in files read in place
    std::string temporaryCachePath;   // writable, may be cleared by the system
    SystemLanguage systemLanguage = SystemLanguage::Unknown;

    // This machine's answer: paths after the XDG rules under the
    // identifier, the language from the locale variables.
    static ApplicationInfo FromEnvironment(std::string identifier = "com.corvel.client",
                                           std::string version = "1.0.0");
};

// The running application. Configured on the main thread before the first
// scene; read from any thread afterwards.
class Application {
public:
    static const std::string& Identifier();
    static const std::string& Version();
    static RuntimePlatform Platform();
    static bool IsEditor();
    static const std::string& DataPath();
    static const std::string& PersistentDataPath();
    static const std::string& StreamingAssetsPath();
    static const std::string& TemporaryCachePath();
    static Engine::SystemLanguage SystemLanguage();

    // Frames per second the frame loop aims at; -1 leaves it to the platform.
    static int TargetFrameRate();
    static void SetTargetFrameRate(int framesPerSecond);

    // Asks the application to end: the frame loop stops after the current
    // frame. May be called from any thread; the first exit code sticks.
    static void Quit(int exitCode = 0);
    static bool QuitRequested() noexcept;
    static int ExitCode() noexcept;

    // Whether the engine plays the scene (true here; an editor outside play
    // mode is false). Tests may clear it.
    static bool IsPlaying() noexcept;
    static void SetIsPlaying(bool playing) noexcept;

    // Whether the application is paused (in the background). Setting a new
    // value tells the active behaviours at once; main thread.
    static bool IsPaused() noexcept;
    static void SetPaused(bool paused);

    // Installs what the application is; the persistent and cache folders
    // are created.
    static void Configure(ApplicationInfo info);
    static const ApplicationInfo& Info();
    // Back to FromEnvironment(), no quit requested, no frame-rate target.
    static void Reset();
};

}  // namespace Engine
