/*
 * Keeps four engine paths and one thread id in a single process-wide state, so that code on other
 * threads need not ask the engine for them. RuntimeInitialize copies the paths from the engine and
 * records its caller's id. Each path sits behind its own lock and the id is atomic. Getters hand
 * out copies, and a path reads as empty until it is first set.
 */
#include "engine/context/ThreadHelper.h"

#include "engine/context/SharedText.h"
#include "platform/engine/services/app/Application.h"

#include <atomic>
#include <thread>

namespace EngineFramework {

namespace {

struct State {
    SharedText streamingAssetsPath;
    SharedText persistentDataPath;
    SharedText dataPath;
    SharedText temporaryCachePath;
    // No thread has the default id, so nothing is the main thread until it
    // is recorded.
    std::atomic<std::thread::id> mainThreadId;
};

// Built on the first call, which the language makes thread-safe, so a caller never meets an
// unconstructed state.
State& TheState() {
    static State state;
    return state;
}

}  // namespace

std::string ThreadHelper::EngineStreamingAssetsPath() { return TheState().streamingAssetsPath.Get(); }
void ThreadHelper::SetEngineStreamingAssetsPath(std::string value) {
    TheState().streamingAssetsPath.Set(std::move(value));
}
std::string ThreadHelper::EnginePersistentDataPath() { return TheState().persistentDataPath.Get(); }
void ThreadHelper::SetEnginePersistentDataPath(std::string value) {
    TheState().persistentDataPath.Set(std::move(value));
}
std::string ThreadHelper::EngineDataPath() { return TheState().dataPath.Get(); }
void ThreadHelper::SetEngineDataPath(std::string value) { TheState().dataPath.Set(std::move(value)); }
std::string ThreadHelper::EngineTemporaryCachePath() { return TheState().temporaryCachePath.Get(); }
void ThreadHelper::SetEngineTemporaryCachePath(std::string value) {
    TheState().temporaryCachePath.Set(std::move(value));
}

// The four paths are set one by one, so a concurrent reader can see some filled and others still
// empty. The id comes last: once IsInMainThread answers true, the paths have been recorded.
void ThreadHelper::RuntimeInitialize() {
    SetEngineStreamingAssetsPath(Engine::Application::StreamingAssetsPath());
    SetEnginePersistentDataPath(Engine::Application::PersistentDataPath());
    SetEngineDataPath(Engine::Application::DataPath());
    SetEngineTemporaryCachePath(Engine::Application::TemporaryCachePath());
    TheState().mainThreadId.store(std::this_thread::get_id());
}

bool ThreadHelper::IsInMainThread() { return TheState().mainThreadId.load() == std::this_thread::get_id(); }

}  // namespace EngineFramework
