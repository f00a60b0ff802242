/*
 * Builds the current server record from addresses installed beforehand. Install must come before
 * ResetServerConfigToBuiltIn, which fills a new record, publishes it and then may replace its
 * addresses according to a device preference. The installed servers and the optional random source
 * share one process-wide state.
 */
#include "engine/server/BuiltInServerConfig.h"

#include "engine/server/ServerConfig.h"
#include "framework/base/Exceptions.h"
#include "framework/base/Utf.h"
#include "platform/engine/services/app/Application.h"
#include "platform/engine/services/storage/DevicePreferences.h"

#include <memory>
#include <optional>
#include <random>

namespace EngineFramework {

namespace {

struct State {
    std::optional<BuiltInServers> servers;
    std::function<float()> randomValue;
};

// The function-local static is built on first use, so it doesn't depend on the initialisation
// order of other globals.
State& TheState() {
    static State state;
    return state;
}

float DrawRandomValue() {
    if (const auto& randomValue = TheState().randomValue) return randomValue();
    // Seeded once, on the first draw made without an installed source; later draws continue the
    // same sequence.
    static std::mt19937 engine{std::random_device{}()};
    return std::uniform_real_distribution<float>(0.0f, 1.0f)(engine);
}

}  // namespace

void BuiltInServerConfig::Install(BuiltInServers servers) { TheState().servers = std::move(servers); }

bool BuiltInServerConfig::IsInstalled() { return TheState().servers.has_value(); }

void BuiltInServerConfig::SetRandomValue(std::function<float()> randomValue) {
    TheState().randomValue = std::move(randomValue);
}

void BuiltInServerConfig::ResetServerConfigToBuiltIn() {
    const std::optional<BuiltInServers>& servers = TheState().servers;
    if (!servers) throw Framework::InvalidOperationException("The built-in server configuration is not installed.");

    auto config = std::make_shared<Corvel::Flows::ServerConfig>();
    config->ManifestUrl = {GetRuntimeStr(servers->ManifestUrl)};
    // A draw of 0.3 takes SDKUrl, while exactly 0.5 takes AlternativeSDKUrl. The braces make a
    // list of one address.
    config->SDKUrl = {GetRuntimeStr(DrawRandomValue() < 0.5f ? servers->SDKUrl : servers->AlternativeSDKUrl)};
    config->WebUrl = {GetRuntimeStr(servers->WebUrl)};
    config->ResVersion = Engine::Application::Version();
    Corvel::Flows::ServerConfig::SetConfig(config);

    // The record is already current, but config points to the same object, so the assignments
    // below still reach it. An empty or blank preference keeps the addresses set above.
    if (Framework::IsEmptyOrWhiteSpace(Engine::DevicePreferences::GetString(OldServerClientFlagKey))) return;
    const ServerSet& old = servers->OldServerClient;
    config->ManifestUrl = {GetRuntimeStr(old.ManifestUrl)};
    config->SDKUrl = {GetRuntimeStr(old.SDKUrl)};
    config->WebUrl = {GetRuntimeStr(old.WebUrl)};
}

std::string BuiltInServerConfig::GetRuntimeStr(std::string_view codeStr) { return std::string(codeStr); }

}  // namespace EngineFramework
