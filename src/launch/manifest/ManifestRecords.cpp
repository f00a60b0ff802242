/*
 * Converts manifest answers between JSON and records in two shapes that differ in their feature
 * toggles: switch objects in the new one, plain strings in the old one. Reading goes from
 * InfoFromJson to the matching data reader, and a member of the wrong type throws a
 * FormatException that ends the whole read. Old records become new ones through ToNew, which
 * writing uses as well, so both are written in the new shape. RegisterManifestTypes hands the
 * converters to the type registry.
 */
#include "launch/manifest/ManifestRecords.h"

#include "framework/base/Exceptions.h"
#include "framework/base/Type.h"
#include "launch/manifest/ManifestFeatureToggle.h"

#include <nlohmann/json.hpp>

#include <any>

namespace Corvel {

namespace {

using Json = nlohmann::json;

// Being noreturn, it lets callers read the value right after their type check. A numeric
// clientVersion gives "Manifest member 'clientVersion' is not a string."
[[noreturn]] void Wrong(const char* member, const char* expected) {
    throw Framework::FormatException(std::string("Manifest member '") + member + "' is not " + expected + ".");
}

// Treats an explicit JSON null like an absent member, so callers have one case to handle. The
// pointer refers into the given object and must not outlive it.
const Json* Member(const Json& object, const char* name) {
    const auto it = object.find(name);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

std::optional<std::string> Text(const Json& object, const char* name) {
    const Json* value = Member(object, name);
    if (value == nullptr) return std::nullopt;
    if (!value->is_string()) Wrong(name, "a string");
    return value->get<std::string>();
}

void RequireObject(const Json& json, const char* what) {
    if (!json.is_object()) Wrong(what, "an object");
}

// One template serves both record types because they name these members alike. None is required:
// an absent one stays without a value.
template <class Data>
void ReadCommon(const Json& json, Data& data) {
    data.bundleCdn = Text(json, "bundleCdn");
    data.bundleG = Text(json, "bundleG");
    data.bundleR = Text(json, "bundleR");
    data.clientChannel = Text(json, "clientChannel");
    data.clientPlatform = Text(json, "clientPlatform");
    data.clientVersion = Text(json, "clientVersion");
    data.redirectServerUrl = Text(json, "redirectServerUrl");
    data.redirectSdkServerUrl = Text(json, "redirectSdkServerUrl");
    data.forceUpdateUrl = Text(json, "forceUpdateUrl");
}

ManifestFeatureSwitch SwitchFromJson(const Json& json) {
    RequireObject(json, "featureToggles entry");
    ManifestFeatureSwitch result;
    if (const Json* enabled = Member(json, "enabled")) {
        if (!enabled->is_boolean()) Wrong("enabled", "a boolean");
        result.enabled = enabled->get<bool>();
    }
    // Absent parameters stay without a value, while {} gives an empty map; written back, they are
    // null and {} again.
    if (const Json* parameters = Member(json, "parameters")) {
        RequireObject(*parameters, "parameters");
        std::map<std::string, std::string> map;
        for (const auto& [key, value] : parameters->items()) {
            // A null parameter becomes empty text, since the map holds plain strings, and its key
            // can still be found.
            if (value.is_null()) {
                map[key] = std::string();
                continue;
            }
            if (!value.is_string()) Wrong("parameters", "a map of strings");
            map[key] = value.get<std::string>();
        }
        result.parameters = std::move(map);
    }
    return result;
}

ManifestInfoData DataFromJson(const Json& json) {
    RequireObject(json, "data");
    ManifestInfoData data;
    ReadCommon(json, data);
    if (const Json* toggles = Member(json, "featureToggles")) {
        RequireObject(*toggles, "featureToggles");
        ManifestFeatureSwitches switches;
        for (const auto& [name, value] : toggles->items()) {
            // A null entry keeps its name with a null switch, so the feature counts as known but
            // has no content.
            switches.emplace_back(name, value.is_null() ? nullptr
                                                        : std::make_shared<const ManifestFeatureSwitch>(SwitchFromJson(value)));
        }
        data.featureToggles = std::move(switches);
    }
    return data;
}

ManifestInfoDataOld OldDataFromJson(const Json& json) {
    RequireObject(json, "data");
    ManifestInfoDataOld data;
    ReadCommon(json, data);
    if (const Json* toggles = Member(json, "featureToggles")) {
        RequireObject(*toggles, "featureToggles");
        std::vector<std::pair<std::string, std::optional<std::string>>> values;
        for (const auto& [name, value] : toggles->items()) {
            // Kept without a value; ToNew turns it into a disabled switch, not into the null
            // switch that the new shape gives.
            if (value.is_null()) {
                values.emplace_back(name, std::nullopt);
                continue;
            }
            if (!value.is_string()) Wrong("featureToggles", "a map of strings");
            values.emplace_back(name, value.get<std::string>());
        }
        data.featureToggles = std::move(values);
    }
    return data;
}

// An absent or null success reads as false, but a value such as 1 or "true" throws instead of
// being converted.
bool Success(const Json& json) {
    const Json* success = Member(json, "success");
    if (success == nullptr) return false;
    if (!success->is_boolean()) Wrong("success", "a boolean");
    return success->get<bool>();
}

// Reads the envelope common to both shapes and leaves data to the given reader. Without data the
// record is still returned, even when success is true.
template <class Info, class ReadData>
Info InfoFromJson(const Json& json, ReadData read) {
    RequireObject(json, "answer");
    Info info;
    info.success = Success(json);
    if (const Json* data = Member(json, "data")) info.data = read(*data);
    return info;
}

// An absent text is written as null, which Member reads back as absent.
Json Optional(const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); }

template <class Data>
Json CommonToJson(const Data& data) {
    return Json{{"bundleCdn", Optional(data.bundleCdn)},
                {"bundleG", Optional(data.bundleG)},
                {"bundleR", Optional(data.bundleR)},
                {"clientChannel", Optional(data.clientChannel)},
                {"clientPlatform", Optional(data.clientPlatform)},
                {"clientVersion", Optional(data.clientVersion)},
                {"redirectServerUrl", Optional(data.redirectServerUrl)},
                {"redirectSdkServerUrl", Optional(data.redirectSdkServerUrl)},
                {"forceUpdateUrl", Optional(data.forceUpdateUrl)}};
}

Json SwitchToJson(const ManifestFeatureSwitch& s) {
    Json json{{"enabled", s.enabled}, {"parameters", nullptr}};
    if (s.parameters) json["parameters"] = *s.parameters;
    return json;
}

Json InfoToJson(const ManifestInfo& info) {
    Json json{{"success", info.success}, {"data", nullptr}};
    if (info.data) {
        Json data = CommonToJson(*info.data);
        data["featureToggles"] = nullptr;
        if (info.data->featureToggles) {
            // Starts as an object because an untouched Json would be written as null, which stands
            // for an absent list and not for an empty one.
            Json toggles = Json::object();
            for (const auto& [name, s] : *info.data->featureToggles) toggles[name] = s ? SwitchToJson(*s) : Json(nullptr);
            data["featureToggles"] = std::move(toggles);
        }
        json["data"] = std::move(data);
    }
    return json;
}

}  // namespace

const std::shared_ptr<const ManifestFeatureSwitch>& ManifestFeatureSwitch::DefaultOff() {
    static const auto off = std::make_shared<const ManifestFeatureSwitch>();
    return off;
}

ManifestInfoData ManifestInfoDataOld::ToNew() const {
    ManifestInfoData data;
    data.bundleCdn = bundleCdn;
    data.bundleG = bundleG;
    data.bundleR = bundleR;
    data.clientChannel = clientChannel;
    data.clientPlatform = clientPlatform;
    data.clientVersion = clientVersion;
    data.redirectServerUrl = redirectServerUrl;
    data.redirectSdkServerUrl = redirectSdkServerUrl;
    data.forceUpdateUrl = forceUpdateUrl;
    if (featureToggles) {
        ManifestFeatureSwitches switches;
        for (const auto& [name, value] : *featureToggles) {
            // Built through a non-const pointer so that enabled can be set, then shared as const.
            // The value "on" gives an enabled switch, an absent value a disabled one.
            auto s = std::make_shared<ManifestFeatureSwitch>();
            s->enabled = GameLogic::InApp::ManifestFeature::ManifestFeatureToggle::IsValueTrue(value);
            switches.emplace_back(name, std::move(s));
        }
        data.featureToggles = std::move(switches);
    }
    return data;
}

ManifestInfo ManifestInfoOld::ToNew() const {
    ManifestInfo info;
    info.success = success;
    if (data) info.data = data->ToNew();
    return info;
}

// The first function of each converter writes, the second reads. The any passed for writing must
// hold exactly the registered type, since any_cast throws for another.
void RegisterManifestTypes() {
    Framework::RegisterType<ManifestInfo>("Corvel.RequestManifestFlow.ManifestInfo")
        .SetConverter({[](const std::any& value) { return InfoToJson(std::any_cast<const ManifestInfo&>(value)); },
                       [](const Json& json) { return std::any(InfoFromJson<ManifestInfo>(json, DataFromJson)); }});
    Framework::RegisterType<ManifestInfoOld>("Corvel.RequestManifestFlow.ManifestInfoOld")
        .SetConverter({[](const std::any& value) {
                           // Converted first because InfoToJson takes only the new record: an old
                           // toggle "on" is written as an object with enabled true and null
                           // parameters.
                           return InfoToJson(std::any_cast<const ManifestInfoOld&>(value).ToNew());
                       },
                       [](const Json& json) { return std::any(InfoFromJson<ManifestInfoOld>(json, OldDataFromJson)); }});
}

}  // namespace Corvel
