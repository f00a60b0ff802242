/*
 * Keeps one list of hooks per start-up stage and runs each list once. Register adds to a stage
 * that has not begun; Run walks from the first stage to the requested one, skipping those already
 * run. The shared table has no lock, so calls belong on one thread.
 */
#include "platform/engine/services/app/LoadTimeHooks.h"

#include "framework/base/Exceptions.h"
#include "platform/engine/services/Console.h"

#include <array>
#include <vector>

namespace Engine {
namespace {

constexpr std::size_t kStageCount = 3;

struct Stage {
    std::vector<LoadTimeHooks::Hook> hooks;
    bool ran = false;
};

std::array<Stage, kStageCount>& Stages() {
    static std::array<Stage, kStageCount> stages;
    return stages;
}

Stage& StageOf(LoadStage stage) {
    const auto index = static_cast<std::size_t>(stage);
    if (index >= kStageCount) throw Framework::ArgumentOutOfRangeException("Unknown load stage.");
    return Stages()[index];
}

void RunHooks(Stage& stage) {
    // Set before the first hook, so a hook cannot register for its own stage or start it again.
    stage.ran = true;
    // Iterating a local list keeps the loop valid even if a hook calls Reset.
    const auto hooks = std::move(stage.hooks);
    stage.hooks.clear();
    for (const auto& hook : hooks) {
        try {
            hook();
        } catch (...) {
            Console::LogCurrentException();
        }
    }
}

}  // namespace

void LoadTimeHooks::Register(LoadStage stage, Hook hook) {
    auto& s = StageOf(stage);
    if (!hook) throw Framework::ArgumentNullException("A load-time hook must not be empty.");
    if (s.ran) throw Framework::InvalidOperationException("Its load stage has already run.");
    s.hooks.push_back(std::move(hook));
}

void LoadTimeHooks::Run(LoadStage stage) {
    const auto last = static_cast<std::size_t>(stage);
    // Called for its range check alone: an unknown stage throws before any hook runs.
    StageOf(stage);
    for (std::size_t i = 0; i <= last; ++i)
        if (!Stages()[i].ran) RunHooks(Stages()[i]);
}

bool LoadTimeHooks::HasRun(LoadStage stage) { return StageOf(stage).ran; }

void LoadTimeHooks::Reset() { Stages() = {}; }

}  // namespace Engine
