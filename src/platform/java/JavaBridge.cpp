/*
 * Keeps the installed bridge and a change counter in two atomics, so that threads read both
 * without a lock.
 */
#include "platform/java/JavaBridge.h"

#include "framework/base/Exceptions.h"

#include <atomic>

namespace Java {

namespace {
std::atomic<IJavaBridge*> gCurrent{nullptr};
std::atomic<std::uint64_t> gGeneration{0};
}  // namespace

IJavaBridge& JavaBridge::Current() {
    IJavaBridge* bridge = gCurrent.load(std::memory_order_acquire);
    if (!bridge) throw Framework::InvalidOperationException("No Java bridge is installed.");
    return *bridge;
}

IJavaBridge* JavaBridge::TryCurrent() noexcept { return gCurrent.load(std::memory_order_acquire); }

void JavaBridge::SetCurrent(IJavaBridge* bridge) noexcept {
    // The pointer goes in before the counter moves, so a thread that sees the new generation and
    // then asks for the bridge gets this one or a later one.
    gCurrent.store(bridge, std::memory_order_release);
    gGeneration.fetch_add(1, std::memory_order_acq_rel);
}

std::uint64_t JavaBridge::Generation() noexcept { return gGeneration.load(std::memory_order_acquire); }

}  // namespace Java
