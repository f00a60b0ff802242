/*
 * Answers questions about the manifest's feature switches from one table, which
 * ReParseWithManifest rebuilds whole and ResetToggleStatus empties. Lookups leave the table as it
 * is and allow for an entry whose switch object is null. EnableNetworkDiagnostics combines a
 * switch with its sample rate and a random draw, whose source SetRandomValue can replace.
 */
#include "launch/manifest/ManifestFeatureToggle.h"

#include "framework/base/Exceptions.h"
#include "framework/base/Utf.h"
#include "framework/utility/NumberFormat.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <random>

namespace GameLogic::InApp::ManifestFeature {

namespace {

// A function-local static is built on first use, whatever the order in which other static objects
// start. An empty function means that no replacement is set.
std::function<double()>& RandomValue() {
    static std::function<double()> randomValue;
    return randomValue;
}

double Draw() {
    if (const auto& randomValue = RandomValue()) return randomValue();
    static std::mt19937_64 engine{std::random_device{}()};
    return std::uniform_real_distribution<double>(0.0, 1.0)(engine);
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// The invariant reader; NaN and infinities count as no number.
std::optional<float> ParseRate(std::string_view text) {
    try {
        const float value = Framework::Utility::NumberFormat::ParseFloat(text);
        if (!std::isfinite(value)) return std::nullopt;
        return value;
    } catch (const Framework::FormatException&) {
        return std::nullopt;
    }
}

}  // namespace

ManifestFeatureToggle& ManifestFeatureToggle::Instance() {
    static ManifestFeatureToggle instance;
    return instance;
}

void ManifestFeatureToggle::ResetToggleStatus() { _features.clear(); }

void ManifestFeatureToggle::ReParseWithManifest(const Corvel::ManifestInfoData* data) {
    // Cleared before the checks, so null data or an absent toggle list leaves an empty table, not
    // the previous manifest's switches. If a name occurs twice, the later entry wins.
    _features.clear();
    if (data == nullptr || !data->featureToggles) return;
    for (const auto& [name, value] : *data->featureToggles) _features.insert_or_assign(name, value);
}

bool ManifestFeatureToggle::TryGetFeatureToggle(const std::optional<std::string_view>& key,
                                                std::shared_ptr<const Switch>& value) const {
    if (!key || key->empty()) {
        value = Switch::DefaultOff();
        return false;
    }
    const auto it = _features.find(*key);
    if (it == _features.end()) {
        // A key that isn't found gives null, unlike an empty key. A found one may also give a null
        // switch together with true, so callers must check the pointer.
        value = nullptr;
        return false;
    }
    value = it->second;
    return true;
}

bool ManifestFeatureToggle::IsFeatureEnabled(std::string_view key) const {
    const auto it = _features.find(key);
    return it != _features.end() && it->second && it->second->enabled;
}

// True means only that the switch exists: without a usable rate it is still returned, with
// rateValue01 at 0. A rate of "1.5" comes out as 1.
bool ManifestFeatureToggle::TryGetFeatureRate(std::string_view key, float& rateValue01) const {
    rateValue01 = 0;
    const auto it = _features.find(key);
    if (it == _features.end()) return false;
    if (it->second && it->second->parameters) {
        const auto rate = it->second->parameters->find("sample_rate");
        if (rate != it->second->parameters->end()) {
            if (const auto value = ParseRate(rate->second)) rateValue01 = std::clamp(*value, 0.0f, 1.0f);
        }
    }
    return true;
}

bool ManifestFeatureToggle::TryGetFeatureParameter(std::string_view key, std::string_view parameterName,
                                                   std::optional<std::string>& value) const {
    value.reset();
    const auto it = _features.find(key);
    if (it == _features.end() || !it->second || !it->second->parameters) return false;
    const auto parameter = it->second->parameters->find(std::string(parameterName));
    if (parameter == it->second->parameters->end()) return false;
    value = parameter->second;
    return true;
}

// Absent or blank text is off. The three words below count as on in upper or lower case, and so
// does an integer above zero: "2" gives true, "0" gives false.
bool ManifestFeatureToggle::IsValueTrue(const std::optional<std::string>& valueStr) {
    if (!valueStr) return false;
    const std::string_view text = Framework::Trim(*valueStr);
    if (text.empty()) return false;
    if (EqualsIgnoreCase(*valueStr, "on") || EqualsIgnoreCase(*valueStr, "true") || EqualsIgnoreCase(*valueStr, "ok")) {
        return true;
    }
    try {
        return Framework::Utility::NumberFormat::ParseInt(*valueStr) > 0;
    } catch (const Framework::FormatException&) {
        return false;
    }
}

bool ManifestFeatureToggle::EnableNetworkDiagnostics() {
    const auto& toggle = Instance();
    if (!toggle.IsFeatureEnabled("NetunLogSwitch")) return false;
    std::optional<std::string> text;
    if (!toggle.TryGetFeatureParameter("NetunLogSwitch", "sample_rate", text) || !text) return false;
    const auto rate = ParseRate(*text);
    if (!rate) return false;
    // Rates at or beyond the ends are settled without a draw; for rate 0, a draw of exactly 0
    // would otherwise pass the comparison. A rate of 0.25 admits about a quarter of the calls, and
    // since each call draws anew, the answer may change between calls.
    if (*rate >= 1) return true;
    if (*rate <= 0) return false;
    return Draw() <= *rate;
}

void ManifestFeatureToggle::SetRandomValue(std::function<double()> randomValue) { RandomValue() = std::move(randomValue); }

}  // namespace GameLogic::InApp::ManifestFeature
