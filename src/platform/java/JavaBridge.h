#pragma once

#include "platform/java/IJavaBridge.h"

#include <cstdint>

namespace Java {

// The process's Java bridge: the one the SDK layer calls through. The
// application installs it at start (the embedded or the application's VM);
// tests install a fake or the test process's JVM.
class JavaBridge {
public:
    // The installed bridge; InvalidOperationException when there is none.
    static IJavaBridge& Current();
    static IJavaBridge* TryCurrent() noexcept;
    // Installs `bridge` (not owned; none uninstalls).
    static void SetCurrent(IJavaBridge* bridge) noexcept;
    // Changes with every SetCurrent, so that handles taken from an earlier
    // bridge are known to be stale.
    static std::uint64_t Generation() noexcept;
};

}  // namespace Java
