#pragma once

#include "engine/components/EngineFrameworkComponent.h"

namespace EngineFramework {

// Creates the network manager and registers the WebSocket connection type
// with it before any script module runs.
class NetComponent final : public EngineFrameworkComponent {
public:
    void OnInit() override;

    // Milliseconds, for the script modules alone: the core neither reads nor
    // writes it.
    static float PingMs() noexcept { return sPingMs; }
    static void SetPingMs(float value) noexcept { sPingMs = value; }

    static void Register();

private:
    static inline float sPingMs = 0;
};

}  // namespace EngineFramework
