#pragma once

#include <cstdint>
#include <functional>

namespace Engine {

// The stages of the engine's start-up at which load-time hooks run, in
// their order.
enum class LoadStage : std::int32_t {
    SubsystemRegistration = 0,
    BeforeSplashScreen = 1,
    BeforeSceneLoad = 2,
};

// Functions that run once per process at a stage of the start-up, on the
// main thread, in the order they were registered within their stage.
class LoadTimeHooks {
public:
    using Hook = std::function<void()>;

    // Raises InvalidOperationException once the stage has run (or is
    // running) and ArgumentNullException for an empty hook.
    static void Register(LoadStage stage, Hook hook);

    // Runs the hooks of `stage`, after those of every earlier stage that has
    // not run yet. A stage runs once; later calls for it do nothing. An
    // exception from one hook is reported to the console as an exception
    // and the next hook runs.
    static void Run(LoadStage stage);
    static bool HasRun(LoadStage stage);

    // Forgets every hook and every stage run (tests).
    static void Reset();
};

}  // namespace Engine
