#pragma once

#include <string>

namespace Framework {

// The main thread and the engine's built-in assets path as the reader of
// the package's files sees them, recorded by AutoStart, the load-time hook
// that runs just before the first scene loads.
class ThreadHelper {
public:
    ThreadHelper() = delete;

    // Records the calling thread as the main thread and the built-in assets
    // path, then binds the package reader (AndroidNativeAssetIO::MainThreadInit).
    static void AutoStart();

    // False on every thread until AutoStart has run.
    static bool IsInMainThread();

    static std::string EngineStreamingAssetsPath();
    static void SetEngineStreamingAssetsPath(std::string value);
};

}  // namespace Framework
