#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Corvel {

// The manifest answer's records, read by member name through the installed
// JSON helper (see RegisterTypes). Absent members stay at their defaults.
struct ManifestFeatureSwitch {
    bool enabled = false;
    std::optional<std::map<std::string, std::string>> parameters;

    // One shared switch, off, without parameters.
    static const std::shared_ptr<const ManifestFeatureSwitch>& DefaultOff();
};

using ManifestFeatureSwitches = std::vector<std::pair<std::string, std::shared_ptr<const ManifestFeatureSwitch>>>;

struct ManifestInfoData {
    std::optional<std::string> bundleCdn;
    std::optional<std::string> bundleG;
    std::optional<std::string> bundleR;
    std::optional<std::string> clientChannel;
    std::optional<std::string> clientPlatform;
    std::optional<std::string> clientVersion;
    std::optional<std::string> redirectServerUrl;
    std::optional<std::string> redirectSdkServerUrl;
    std::optional<std::string> forceUpdateUrl;
    // In answer order; a later entry of one name replaces an earlier one.
    std::optional<ManifestFeatureSwitches> featureToggles;
};

struct ManifestInfo {
    bool success = false;
    std::optional<ManifestInfoData> data;
};

// The old form: every feature maps to a plain string.
struct ManifestInfoDataOld {
    std::optional<std::string> bundleCdn;
    std::optional<std::string> bundleG;
    std::optional<std::string> bundleR;
    std::optional<std::string> clientChannel;
    std::optional<std::string> clientPlatform;
    std::optional<std::string> clientVersion;
    std::optional<std::string> redirectServerUrl;
    std::optional<std::string> redirectSdkServerUrl;
    std::optional<std::string> forceUpdateUrl;
    std::optional<std::vector<std::pair<std::string, std::optional<std::string>>>> featureToggles;

    // Field by field, each value a switch enabled by IsValueTrue.
    ManifestInfoData ToNew() const;
};

struct ManifestInfoOld {
    bool success = false;
    std::optional<ManifestInfoDataOld> data;

    ManifestInfo ToNew() const;
};

// The JSON converters of the records above. A member of the wrong JSON kind
// raises FormatException; so does a string where a switch object is
// expected, which is how the old form is told apart.
void RegisterManifestTypes();

}  // namespace Corvel
