/*
 * Reads and writes the authored level groups and, on enable, switches their objects by device
 * level and feature. Register ties the groups to JSON through GroupsToJson and GroupsFromJson.
 * OnEnable gets the level from DevicePerformanceHelper, sorts the live targets into two lists and
 * applies them only after all groups have been looked at, since an object may belong to several
 * groups.
 */
#include "engine/device/DevicePerformanceLevelActiveSwitch.h"

#include "engine/device/DevicePerformanceHelper.h"
#include "framework/base/Exceptions.h"
#include "framework/base/Type.h"
#include "platform/engine/scene/Field.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace Framework::Engine::DevicePerformance {

namespace {

using ::Engine::SceneObject;
using Json = nlohmann::json;

// Empty text counts as blank, as all_of is true for an empty range. The unsigned char parameter
// matters: isspace is undefined for negative char values.
bool IsBlank(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

// Keeps the order of first sight and drops repeats, so an object listed in several groups is
// switched once.
void AddOnce(std::vector<SceneObject*>& set, SceneObject* object) {
    if (std::find(set.begin(), set.end(), object) == set.end()) set.push_back(object);
}

Json GroupsToJson(const std::vector<SceneObjectLevelGroup>& groups) {
    Json list = Json::array();
    for (const auto& group : groups) {
        Json targets = Json::array();
        for (const auto& target : group.targets) targets.push_back(::Engine::detail::WriteReference(target));
        list.push_back({{"activeOnLevel", group.activeOnLevel},
                        {"requireFeature", group.requireFeature},
                        {"noFeatureCheckOnDebug", group.noFeatureCheckOnDebug},
                        {"targets", std::move(targets)}});
    }
    return list;
}

// A missing key keeps the group's default, and missing or null targets mean none; a wrong shape
// throws. The list is built apart from the component, so a throw leaves its present groups as they
// were.
std::vector<SceneObjectLevelGroup> GroupsFromJson(const Json& json, const ReferenceResolver& resolve) {
    if (!json.is_array()) throw FormatException("expected a list of level groups");
    std::vector<SceneObjectLevelGroup> groups;
    for (const Json& item : json) {
        if (!item.is_object()) throw FormatException("expected a level group object");
        SceneObjectLevelGroup group;
        if (const auto it = item.find("activeOnLevel"); it != item.end())
            group.activeOnLevel = ::Engine::detail::ReadValue<std::int32_t>(*it);
        if (const auto it = item.find("requireFeature"); it != item.end())
            group.requireFeature = ::Engine::detail::ReadValue<std::string>(*it);
        if (const auto it = item.find("noFeatureCheckOnDebug"); it != item.end())
            group.noFeatureCheckOnDebug = ::Engine::detail::ReadValue<bool>(*it);
        if (const auto it = item.find("targets"); it != item.end() && !it->is_null()) {
            if (!it->is_array()) throw FormatException("expected a list of targets");
            for (const Json& target : *it) group.targets.emplace_back(::Engine::detail::ResolveAs<SceneObject>(target, resolve));
        }
        groups.push_back(std::move(group));
    }
    return groups;
}

}  // namespace

// Returned by reference so that the installer can assign to it. Until then the function is empty
// and tests as false, which OnEnable checks before calling it.
DevicePerformanceLevelActiveSwitch::FeaturePredicate& DevicePerformanceLevelActiveSwitch::IsFeatureEnabledImpl() {
    static FeaturePredicate predicate;
    return predicate;
}

void DevicePerformanceLevelActiveSwitch::Register() {
    FieldInfo field;
    field.Name = "controlTargets";
    field.IsReference = true;
    field.Get = [](const Object& o) {
        return GroupsToJson(static_cast<const DevicePerformanceLevelActiveSwitch&>(o).controlTargets);
    };
    field.Set = [](Object& o, const Json& json, const ReferenceResolver& resolve) {
        static_cast<DevicePerformanceLevelActiveSwitch&>(o).controlTargets = GroupsFromJson(json, resolve);
    };
    RegisterType<DevicePerformanceLevelActiveSwitch, ::Engine::Behaviour>(
        "Framework.Engine.DevicePerformance.DevicePerformanceLevelActiveSwitch")
        .AddField(std::move(field));
}

void DevicePerformanceLevelActiveSwitch::OnEnable() {
    int level = 0;
    // The answer can be ignored: on failure the level is 0, and groups for level 0 can still be
    // chosen.
    DevicePerformanceHelper::GetDeviceGraphicLevel(level);
    const FeaturePredicate& featureEnabled = IsFeatureEnabledImpl();

    std::vector<SceneObject*> activate;
    std::vector<SceneObject*> deactivate;
    bool chosen = false;
    for (const SceneObjectLevelGroup& group : controlTargets) {
        // The first match wins, and later groups no longer ask the predicate. At level 1, with
        // groups for 2, 1 and 0 and no features required, the first fails, the second is chosen,
        // and the third is deactivated although 0 <= 1.
        const bool qualifies =
            !chosen && group.activeOnLevel <= level &&
            (IsBlank(group.requireFeature) || (featureEnabled && featureEnabled(group.requireFeature)));
        for (const auto& target : group.targets) {
            if (SceneObject* object = target.Get()) AddOnce(qualifies ? activate : deactivate, object);
        }
        chosen = chosen || qualifies;
    }
    // An object shared with the chosen group must leave this list, or it would be switched off and
    // straight on again.
    std::erase_if(deactivate, [&](SceneObject* object) {
        return std::find(activate.begin(), activate.end(), object) != activate.end();
    });
    for (SceneObject* object : deactivate) object->SetActive(false);
    for (SceneObject* object : activate) object->SetActive(true);
}

}  // namespace Framework::Engine::DevicePerformance
