/*
 * Answers requests for the device description from a single mutex-guarded cache: the first Current
 * asks the provider, later calls copy the stored result, and SetProvider drops it so that the next
 * call reads again.
 */
#include "platform/device/SystemInfo.h"

#include "platform/device/LinuxSystemInfoProvider.h"

#include <mutex>
#include <optional>

namespace Engine::Device {
namespace {

struct State {
    std::mutex mutex;
    std::shared_ptr<const ISystemInfoProvider> provider;
    std::optional<SystemInfo> cached;
};

State& TheState() {
    static State state;
    return state;
}

}  // namespace

SystemInfo SystemInfo::Current() {
    auto& s = TheState();
    const std::lock_guard lock(s.mutex);
    if (!s.provider) s.provider = std::make_shared<LinuxSystemInfoProvider>();
    // Read runs with the mutex held, so a provider must not call Current or SetProvider from it:
    // std::mutex is not recursive.
    if (!s.cached) s.cached = s.provider->Read();
    return *s.cached;
}

void SystemInfo::SetProvider(std::shared_ptr<const ISystemInfoProvider> provider) {
    auto& s = TheState();
    const std::lock_guard lock(s.mutex);
    s.provider = std::move(provider);
    s.cached.reset();
}

}  // namespace Engine::Device
