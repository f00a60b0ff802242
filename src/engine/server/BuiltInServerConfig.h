#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace EngineFramework {

// One address each for the manifest service, the platform SDK's server and
// the web service.
struct ServerSet {
    std::string ManifestUrl;
    std::string SDKUrl;
    std::string WebUrl;
};

// The built-in servers, in their kept form. The host installs them before
// the first scene; they are configuration, never part of the code.
struct BuiltInServers {
    std::string ManifestUrl;
    // One of the two SDK addresses is drawn at random at each start-up.
    std::string SDKUrl;
    std::string AlternativeSDKUrl;
    std::string WebUrl;
    // Replaces the three lists on a device whose preference
    // "oldServerClientFlag" holds a text.
    ServerSet OldServerClient;
};

// Fills the process's server configuration (Corvel::Flows::ServerConfig)
// from the built-in servers at every start-up. Main thread only.
class BuiltInServerConfig {
public:
    BuiltInServerConfig() = delete;

    static constexpr std::string_view OldServerClientFlagKey = "oldServerClientFlag";

    static void Install(BuiltInServers servers);
    static bool IsInstalled();

    // The draw that picks the SDK address: uniform in [0, 1], the first
    // address below 0.5. None goes back to the process's random source.
    static void SetRandomValue(std::function<float()> randomValue);

    // Makes a new current record: one manifest, one SDK (drawn) and one web
    // address, the old server client's set instead when the device asks for
    // it, the application's version as the resource version, no content
    // addresses, every index 0. Raises InvalidOperationException before
    // Install.
    static void ResetServerConfigToBuiltIn();

    // The address a built-in text stands for. The kept form is the address
    // itself: obscuring it would protect nothing that ships with the client.
    static std::string GetRuntimeStr(std::string_view codeStr);
};

}  // namespace EngineFramework
