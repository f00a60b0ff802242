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

void RegisterShadowTypes() {
    static std::once_flag once;
    std::call_once(once, [] {
        using Engine::Behaviour;
        using Engine::Field;
        using Framework::RegisterType;
        Engine::RegisterEngineTypes();
        // Assets and references are set in code: scene records carry numbers only.
        RegisterType<UniqueShadowBehaviour, Behaviour>("UniqueShadowBehaviour")
            .AddField(Field<&UniqueShadowBehaviour::inclusionMask>("inclusionMask"))
            .AddField(Field<&UniqueShadowBehaviour::cullingDistance>("cullingDistance"))
            .AddField(Field<&UniqueShadowBehaviour::shadowSize>("shadowSize"))
            .AddField(Field<&UniqueShadowBehaviour::boundScale>("boundScale"))
            .AddField(Field<&UniqueShadowBehaviour::yOffset>("yOffset"))
            .AddField(Field<&UniqueShadowBehaviour::depthBias>("depthBias"));
        RegisterType<HKShadowMapManager, Behaviour>("HKShadowMapManager")
            .AddField(Field<&HKShadowMapManager::DecodeBlurRadius>("DecodeBlurRadius"))
            .AddField(Field<&HKShadowMapManager::ShadowBlurRadius>("ShadowBlurRadius"))
            .AddField(Field<&HKShadowMapManager::Level>("Level"));
        RegisterType<Corvel::TA::EastmereShadowBakerHelper, Behaviour>("Corvel.TA.EastmereShadowBakerHelper");
        RegisterType<CV::Rendering::SimplePlanarReflections, Behaviour>("CV.Rendering.SimplePlanarReflections")
            .AddField(Field<&CV::Rendering::SimplePlanarReflections::planarOffset>("planarOffset"));
        RegisterType<GhostLineManager, Behaviour>("GhostLineManager")
            .AddField(Field<&GhostLineManager::ActiveableTime>("ActiveableTime"))
            .AddField(Field<&GhostLineManager::ActivateDistance>("ActivateDistance"))
            .AddField(Field<&GhostLineManager::CharacterBoundExpand>("CharacterBoundExpand"));
    });
}
