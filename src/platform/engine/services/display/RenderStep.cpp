/*
 * Keeps one process-wide callback, which Install replaces and Run calls once per call.
 */
#include "platform/engine/services/display/RenderStep.h"

#include "platform/engine/services/Console.h"

#include <exception>

namespace Engine {
namespace {

// Created on first use, so Install works even when another file's static initialiser calls it.
std::function<void()>& Step() {
    static std::function<void()> step;
    return step;
}

}  // namespace

void RenderStep::Install(std::function<void()> step) { Step() = std::move(step); }
void RenderStep::Uninstall() { Step() = nullptr; }
bool RenderStep::Installed() { return static_cast<bool>(Step()); }

void RenderStep::Run() {
    if (!Step()) return;
    // A copy, so that a step may uninstall itself.
    auto step = Step();
    try {
        step();
    } catch (const std::exception& e) {
        Console::LogException(e);
    }
}

}  // namespace Engine
