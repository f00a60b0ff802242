/*
 * Registers the shadow, reflection and ghost-line components under their type names, together with
 * the fields that can be set from data. The JSON conversions for the planar reflection settings
 * come first, since that component holds its settings as one nested struct. RegisterShadowTypes
 * then adds the engine types and the components in a single guarded pass.
 */
#include "render/shadow/RegisterShadowTypes.h"

#include "framework/base/Type.h"
#include "platform/engine/EngineTypes.h"
#include "platform/engine/scene/Field.h"
#include "render/effects/GhostLineManager.h"
#include "render/reflection/SimplePlanarReflections.h"
#include "render/shadow/EastmereShadowBaker.h"
#include "render/shadow/HKShadowMapManager.h"
#include "render/shadow/UniqueShadowBehaviour.h"

#include <mutex>
#include <type_traits>

namespace CV::Rendering {

// nlohmann::json finds this pair by argument-dependent lookup, so both functions must stay in the
// namespace that holds SimplePlanarReflections. The keys here must match those in from_json, or a
// written value is skipped on reading.
void to_json(nlohmann::json& json, const SimplePlanarReflections::PlanarReflectionSettings& s) {
    json = {{"resolutionQuality", static_cast<int>(s.resolutionQuality)},
            {"clipPlaneOffset", s.clipPlaneOffset},
            {"reflectLayers", s.reflectLayers},
            {"shadows", s.shadows},
            {"reflectionAlpha", s.reflectionAlpha},
            {"enableBlur", s.enableBlur},
            {"blurSize", s.blurSize},
            {"blurIterations", s.blurIterations},
            {"blurDownsample", s.blurDownsample}};
}

// Settings left out keep their defaults.
void from_json(const nlohmann::json& json, SimplePlanarReflections::PlanarReflectionSettings& s) {
    using Engine::detail::ReadValue;
    // Checked up front so that an array or a number is reported as an error instead of passing as
    // settings with every key left out.
    if (!json.is_object()) throw Framework::FormatException("expected a reflection settings object");
    // The value type is taken from the member itself, so changing a member's type also changes how
    // its key is read.
    auto read = [&json](const char* name, auto& member) {
        if (auto it = json.find(name); it != json.end()) member = ReadValue<std::decay_t<decltype(member)>>(*it);
    };
    // Values go straight into the target one by one; if a conversion throws, the members read
    // before it keep their new values.
    read("resolutionQuality", s.resolutionQuality);
    read("clipPlaneOffset", s.clipPlaneOffset);
    read("reflectLayers", s.reflectLayers);
    read("shadows", s.shadows);
    read("reflectionAlpha", s.reflectionAlpha);
    read("enableBlur", s.enableBlur);
    read("blurSize", s.blurSize);
    read("blurIterations", s.blurIterations);
    read("blurDownsample", s.blurDownsample);
}

}  // namespace CV::Rendering

// The flag is shared by all callers, so later calls return without registering anything twice. If
// the first pass throws, the flag stays unset and the next call runs the whole list again.
void RegisterShadowTypes() {
    static std::once_flag once;
    std::call_once(once, [] {
        using Engine::Behaviour;
        using Engine::Field;
        using Framework::RegisterType;
        Engine::RegisterEngineTypes();
        // lightSource is not in this list; while it is empty, the behaviour follows the sun of the
        // render settings.
        RegisterType<UniqueShadowBehaviour, Behaviour>("UniqueShadowBehaviour")
            .AddField(Field<&UniqueShadowBehaviour::target>("target"))
            .AddField(Field<&UniqueShadowBehaviour::inclusionMask>("inclusionMask"))
            .AddField(Field<&UniqueShadowBehaviour::cullingDistance>("cullingDistance"))
            .AddField(Field<&UniqueShadowBehaviour::shadowSize>("shadowSize"))
            .AddField(Field<&UniqueShadowBehaviour::boundScale>("boundScale"))
            .AddField(Field<&UniqueShadowBehaviour::yOffset>("yOffset"))
            .AddField(Field<&UniqueShadowBehaviour::depthBias>("depthBias"));
        // The source map and decode shader are not registered here. They must be in place before
        // OnEnable, which builds the texture and the material from them.
        RegisterType<HKShadowMapManager, Behaviour>("HKShadowMapManager")
            .AddField(Field<&HKShadowMapManager::DecodeBlurRadius>("DecodeBlurRadius"))
            .AddField(Field<&HKShadowMapManager::ShadowBlurRadius>("ShadowBlurRadius"))
            .AddField(Field<&HKShadowMapManager::Level>("Level"));
        // A marker without fields, so only its name is registered.
        RegisterType<Corvel::TA::EastmereShadowBakerHelper, Behaviour>("Corvel.TA.EastmereShadowBakerHelper");
        RegisterType<CV::Rendering::SimplePlanarReflections, Behaviour>("CV.Rendering.SimplePlanarReflections")
            .AddField(Field<&CV::Rendering::SimplePlanarReflections::settings>("settings"))
            .AddField(Field<&CV::Rendering::SimplePlanarReflections::target>("target"))
            .AddField(Field<&CV::Rendering::SimplePlanarReflections::planarOffset>("planarOffset"));
        RegisterType<GhostLineManager, Behaviour>("GhostLineManager")
            .AddField(Field<&GhostLineManager::Character>("Character"))
            .AddField(Field<&GhostLineManager::GhostRenderers>("GhostRenderers"))
            .AddField(Field<&GhostLineManager::ActiveableTime>("ActiveableTime"))
            .AddField(Field<&GhostLineManager::ActivateDistance>("ActivateDistance"))
            .AddField(Field<&GhostLineManager::CharacterBoundExpand>("CharacterBoundExpand"))
            .AddField(Field<&GhostLineManager::GhostCamera>("GhostCamera"))
            .AddField(Field<&GhostLineManager::MainCamera>("MainCamera"))
            .AddField(Field<&GhostLineManager::Quad>("Quad"));
    });
}
