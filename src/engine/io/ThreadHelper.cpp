#include "engine/io/ThreadHelper.h"

#include "engine/context/SharedText.h"
#include "engine/io/AndroidNativeAssetIO.h"
#include "platform/engine/services/app/Application.h"
#include "platform/java/JavaBridge.h"

#include <atomic>
#include <thread>

namespace Framework {
namespace {

struct State {
    EngineFramework::SharedText streamingAssetsPath;
    std::atomic<std::thread::id> mainThreadId;
};

State& TheState() {
    static State state;
    return state;
}

}  // namespace

void ThreadHelper::AutoStart() {
    TheState().mainThreadId.store(std::this_thread::get_id());
    SetEngineStreamingAssetsPath(Engine::Application::StreamingAssetsPath());
    // Without a Java VM there is no activity to bind: the package's files are
    // then out of reach, and opening one says so.
    if (Java::JavaBridge::TryCurrent() == nullptr) return;
    AndroidNativeAssetIO::MainThreadInit();
}

bool ThreadHelper::IsInMainThread() { return TheState().mainThreadId.load() == std::this_thread::get_id(); }

std::string ThreadHelper::EngineStreamingAssetsPath() { return TheState().streamingAssetsPath.Get(); }

void ThreadHelper::SetEngineStreamingAssetsPath(std::string value) {
    TheState().streamingAssetsPath.Set(std::move(value));
}

}  // namespace Framework
