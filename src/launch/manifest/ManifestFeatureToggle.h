#pragma once

#include "launch/manifest/ManifestRecords.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace GameLogic::InApp::ManifestFeature {

// The process-wide table of the manifest's feature switches. It holds the
// answer's switch objects, not copies; keys compare case-sensitively. Main
// thread only.
class ManifestFeatureToggle {
public:
    using Switch = Corvel::ManifestFeatureSwitch;

    static ManifestFeatureToggle& Instance();

    void ResetToggleStatus();
    void ReParseWithManifest(const Corvel::ManifestInfoData* data);
    // An empty or absent key gives false and the shared DefaultOff switch.
    bool TryGetFeatureToggle(const std::optional<std::string_view>& key, std::shared_ptr<const Switch>& value) const;
    bool IsFeatureEnabled(std::string_view key) const;
    // "sample_rate" clamped to 0..1; a value that does not parse, NaN or an
    // infinity leaves 0.
    bool TryGetFeatureRate(std::string_view key, float& rateValue01) const;
    bool TryGetFeatureParameter(std::string_view key, std::string_view parameterName,
                                std::optional<std::string>& value) const;

    static bool IsValueTrue(const std::optional<std::string>& valueStr);
    static bool EnableNetworkDiagnostics();

    // The uniform draw in 0..1 of EnableNetworkDiagnostics; none restores the
    // default generator.
    static void SetRandomValue(std::function<double()> randomValue);

private:
    ManifestFeatureToggle() = default;

    std::map<std::string, std::shared_ptr<const Switch>, std::less<>> _features;
};

}  // namespace GameLogic::InApp::ManifestFeature
