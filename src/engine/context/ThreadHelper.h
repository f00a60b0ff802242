#pragma once

#include <string>

namespace EngineFramework {

// The engine's paths and the main thread's id, recorded on the main thread
// by RuntimeInitialize before the first scene, so that code on any thread can
// use the paths and ask whether it runs on the main thread.
class ThreadHelper {
public:
    ThreadHelper() = delete;

    static std::string EngineStreamingAssetsPath();
    static void SetEngineStreamingAssetsPath(std::string value);
    static std::string EnginePersistentDataPath();
    static void SetEnginePersistentDataPath(std::string value);
    static std::string EngineDataPath();
    static void SetEngineDataPath(std::string value);
    static std::string EngineTemporaryCachePath();
    static void SetEngineTemporaryCachePath(std::string value);

    // The load-time hook of the second stage: the four paths and the calling
    // thread as the main thread.
    static void RuntimeInitialize();

    // False on every thread until RuntimeInitialize has run.
    static bool IsInMainThread();
    static void AssertInMainThread() {}
};

}  // namespace EngineFramework
