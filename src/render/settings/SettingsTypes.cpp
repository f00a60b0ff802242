/*
 * Teaches the type registry how to read and write the render-settings behaviours. Two helpers turn
 * a SettingsSnapShot into JSON and back, SnapshotField wraps them as one field of
 * SceneTemplateBehaviour, and RegisterSettingsTypes adds that field beside two plain ones. On
 * reading, the JSON fills a temporary snapshot that is then moved into the behaviour, with the
 * resolver turning the sun's reference into a light. A new snapshot member needs a line in both
 * helpers, under the same key.
 */
#include "render/settings/SettingsTypes.h"

#include "framework/base/Exceptions.h"
#include "framework/base/Type.h"
#include "platform/engine/EngineTypes.h"
#include "platform/engine/asset/Material.h"
#include "platform/engine/asset/Texture.h"
#include "platform/engine/object/Light.h"
#include "platform/engine/scene/Field.h"
#include "render/scene/CRScene.h"
#include "render/settings/RenderSettingsStack.h"

#include <nlohmann/json.hpp>

#include <mutex>
#include <type_traits>
#include <utility>

namespace Extension::SceneBake {

namespace {

using Engine::detail::ReadValue;

// Enums go out as plain integers and the sun as an object such as {"ref": 42}, or as null when it
// is unset. The skybox and custom reflection come out as null whatever the snapshot holds.
nlohmann::json SnapshotJson(const SettingsSnapShot& s) {
    return {{"ambientIntensity", s.ambientIntensity},
            {"ambientMode", static_cast<int>(s.ambientMode)},
            {"ambientSkyColor", s.ambientSkyColor},
            {"ambientEquatorColor", s.ambientEquatorColor},
            {"ambientGroundColor", s.ambientGroundColor},
            {"ambientLight", s.ambientLight},
            {"skybox", nullptr},
            {"ambientProbe", s.ambientProbe},
            {"fog", s.fog},
            {"fogStartDistance", s.fogStartDistance},
            {"fogEndDistance", s.fogEndDistance},
            {"fogMode", static_cast<int>(s.fogMode)},
            {"fogColor", s.fogColor},
            {"fogDensity", s.fogDensity},
            {"subtractiveShadowColor", s.subtractiveShadowColor},
            {"sun", s.sun ? nlohmann::json{{"ref", s.sun.InstanceId()}} : nlohmann::json(nullptr)},
            {"customReflection", nullptr},
            {"reflectionIntensity", s.reflectionIntensity},
            {"reflectionBounces", s.reflectionBounces},
            {"defaultReflectionMode", static_cast<int>(s.defaultReflectionMode)},
            {"defaultReflectionResolution", s.defaultReflectionResolution},
            {"haloStrength", s.haloStrength},
            {"flareStrength", s.flareStrength},
            {"flareFadeSpeed", s.flareFadeSpeed}};
}

// The snapshot authored with a template: its values, the sun as a
// reference and the skybox and reflection as assets; what is left out keeps
// its default.
void ReadSnapshot(SettingsSnapShot& s, const nlohmann::json& json, const Framework::ReferenceResolver& resolve) {
    if (!json.is_object()) throw Framework::FormatException("renderSnapShot: expected an object");
    // A missing key leaves the member alone, while a key that is present goes to ReadValue even if
    // its value is null. decltype(member) is a reference here, so std::decay_t strips it to name
    // the value type to read.
    auto read = [&json](const char* name, auto& member) {
        if (auto it = json.find(name); it != json.end()) member = ReadValue<std::decay_t<decltype(member)>>(*it);
    };
    read("ambientIntensity", s.ambientIntensity);
    read("ambientMode", s.ambientMode);
    read("ambientSkyColor", s.ambientSkyColor);
    read("ambientEquatorColor", s.ambientEquatorColor);
    read("ambientGroundColor", s.ambientGroundColor);
    read("ambientLight", s.ambientLight);
    // The two assets and the sun bypass the lambda because they need a lookup, not a plain value
    // conversion.
    if (auto it = json.find("skybox"); it != json.end()) s.skybox = Engine::ReadAssetReference<Engine::Material>(*it);
    read("ambientProbe", s.ambientProbe);
    read("fog", s.fog);
    read("fogStartDistance", s.fogStartDistance);
    read("fogEndDistance", s.fogEndDistance);
    read("fogMode", s.fogMode);
    read("fogColor", s.fogColor);
    read("fogDensity", s.fogDensity);
    read("subtractiveShadowColor", s.subtractiveShadowColor);
    if (auto it = json.find("sun"); it != json.end()) s.sun = Engine::detail::ResolveAs<Engine::Light>(*it, resolve);
    if (auto it = json.find("customReflection"); it != json.end()) {
        s.customReflection = Engine::ReadAssetReference<Engine::Texture>(*it);
    }
    read("reflectionIntensity", s.reflectionIntensity);
    read("reflectionBounces", s.reflectionBounces);
    read("defaultReflectionMode", s.defaultReflectionMode);
    read("defaultReflectionResolution", s.defaultReflectionResolution);
    read("haloStrength", s.haloStrength);
    read("flareStrength", s.flareStrength);
    read("flareFadeSpeed", s.flareFadeSpeed);
}

// Get and Set cast without a check, so this field may only be added to SceneTemplateBehaviour or a
// type derived from it.
Framework::FieldInfo SnapshotField() {
    Framework::FieldInfo field;
    field.Name = "renderSnapShot";
    field.IsReference = true;  // its sun names an object of the file
    field.Get = [](const Framework::Object& o) {
        return SnapshotJson(static_cast<const SceneTemplateBehaviour&>(o).renderSnapShot);
    };
    field.Set = [](Framework::Object& o, const nlohmann::json& json, const Framework::ReferenceResolver& resolve) {
        // Starting from a fresh snapshot makes left-out keys fall back to the struct's defaults,
        // not to the behaviour's former values. If reading throws, the behaviour keeps its old
        // snapshot.
        SettingsSnapShot snapshot;
        ReadSnapshot(snapshot, json, resolve);
        static_cast<SceneTemplateBehaviour&>(o).renderSnapShot = std::move(snapshot);
    };
    return field;
}

}  // namespace

// std::call_once makes concurrent callers wait for the first to finish, and a registration that
// throws leaves the flag unset, so the next call tries again.
void RegisterSettingsTypes() {
    static std::once_flag once;
    std::call_once(once, [] {
        using Engine::Field;
        using Framework::RegisterType;
        Engine::RegisterEngineTypes();
        // The base goes in before SceneTemplateBehaviour, which names it as its parent.
        RegisterType<RenderSettingBehaviour, Engine::Behaviour>("Extension.SceneBake.RenderSettingBehaviour");
        RegisterType<SceneTemplateBehaviour, RenderSettingBehaviour>("Extension.SceneBake.SceneTemplateBehaviour")
            .AddField(SnapshotField())
            .AddField(Field<&SceneTemplateBehaviour::m_AutoApplyClear>("m_AutoApplyClear"))
            .AddField(Field<&SceneTemplateBehaviour::SCENEComponent>("SCENEComponent"));
    });
}

}  // namespace Extension::SceneBake
