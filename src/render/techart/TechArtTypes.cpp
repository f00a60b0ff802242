/*
 * Makes the behaviour types of this area known to the type registry under fixed text names, with
 * the fields that can be filled by name. The names and the C++ identifiers are tied together only
 * here, so renaming a class or member must leave its string alone if existing records are to keep
 * matching. A member not added below keeps its default until code sets it. The registration has to
 * run before anything looks these types up by name.
 */
#include "render/techart/TechArtTypes.h"

#include "framework/base/Type.h"
#include "platform/engine/EngineTypes.h"
#include "platform/engine/scene/Field.h"
#include "render/camera/CameraModifiers.h"
#include "render/debug/DebugOverlays.h"
#include "render/techart/TechArtComponents.h"
#include "render/tools/MaterialStatistic.h"
#include "render/tools/ObjMeshStatistic.h"

#include <mutex>

namespace Corvel::TA {

void RegisterTechArtTypes() {
    static std::once_flag once;
    // The flag makes repeated or concurrent calls harmless: one caller registers while others
    // wait, and later calls return at once. If the registration throws, the flag stays unset and
    // the next call tries again.
    std::call_once(once, [] {
        using Engine::Field;
        using Framework::RegisterType;
        using Behaviour = Engine::Behaviour;
        // Textures, materials and shaders are set in code: scene records name
        // no assets.
        RegisterType<Corvel::Render::CameraClipPlaneModifier, Behaviour>("Corvel.Render.CameraClipPlaneModifier")
            .AddField(Field<&Corvel::Render::CameraClipPlaneModifier::minY>("minY"))
            .AddField(Field<&Corvel::Render::CameraClipPlaneModifier::maxY>("maxY"))
            .AddField(Field<&Corvel::Render::CameraClipPlaneModifier::_camera>("_camera"));
        RegisterType<Corvel::Render::ShadowDistanceModifier, Behaviour>("Corvel.Render.ShadowDistanceModifier")
            .AddField(Field<&Corvel::Render::ShadowDistanceModifier::minY>("minY"))
            .AddField(Field<&Corvel::Render::ShadowDistanceModifier::sensitivity>("sensitivity"))
            .AddField(Field<&Corvel::Render::ShadowDistanceModifier::maxCameraDistance>("maxCameraDistance"))
            .AddField(Field<&Corvel::Render::ShadowDistanceModifier::_camera>("_camera"));
        // Registered without a namespace prefix, as are several types below, so the string cannot
        // be derived from the surrounding ones.
        RegisterType<TimelineShadowDistanceModifier, Behaviour>("TimelineShadowDistanceModifier")
            .AddField(Field<&TimelineShadowDistanceModifier::shadowDistance>("shadowDistance"))
            .AddField(Field<&TimelineShadowDistanceModifier::timelineName>("timelineName"));

        RegisterType<MakeInstancing, Behaviour>("MakeInstancing");
        // The spelling of the field name follows the member and is part of the key.
        RegisterType<MeshRenderOrderSetter, Behaviour>("MeshRenderOrderSetter")
            .AddField(Field<&MeshRenderOrderSetter::SotringOrder>("SotringOrder"));
        RegisterType<Corvel::Rendering::InstanceColorSetting, Behaviour>("Corvel.Rendering.InstanceColorSetting")
            .AddField(Field<&Corvel::Rendering::InstanceColorSetting::_instanceColor>("_instanceColor"));
        // Only the cut-off is exposed; the remembered material copy is runtime state that Apply
        // rebuilds.
        RegisterType<Corvel::Rendering::MatProperty, Behaviour>("Corvel.Rendering.MatProperty")
            .AddField(Field<&Corvel::Rendering::MatProperty::_AlphaCutOff>("_AlphaCutOff"));
        RegisterType<Corvel::Rendering::SpriteRectSetting, Behaviour>("Corvel.Rendering.SpriteRectSetting");
        // The range and texel size vectors are not registered, so like the two textures they have
        // to come from code before UpdateLightData sends them.
        RegisterType<HKLightMapManager, Behaviour>("Corvel.TA.HKLightMapManager")
            .AddField(Field<&HKLightMapManager::MaxRange>("MaxRange"))
            .AddField(Field<&HKLightMapManager::LightYPos>("LightYPos"))
            .AddField(Field<&HKLightMapManager::FadeRate>("FadeRate"));
        // RangeAndOffset is left out because SetGroundColor computes it from boxSize and the
        // object's position on enabling.
        RegisterType<Q5GroundShot, Behaviour>("Corvel.TA.Q5GroundShot")
            .AddField(Field<&Q5GroundShot::LayerMask>("LayerMask"))
            .AddField(Field<&Q5GroundShot::TerrainObj>("TerrainObj"))
            .AddField(Field<&Q5GroundShot::boxSize>("boxSize"));
        // The prefix here is CORVL, a different namespace from Corvel. The tiling list is not
        // registered, so code must fill it before UpdateTerrainTillings has any effect.
        RegisterType<CORVL::TA::ArtController, Behaviour>("CORVL.TA.ArtController")
            .AddField(Field<&CORVL::TA::ArtController::_tillingIndex>("_tillingIndex"));

        // These three register the type alone, with no fields to fill by name.
        RegisterType<Corvel::SceneRenderer::MaterialStatistic, Behaviour>("Corvel.SceneRenderer.MaterialStatistic");
        RegisterType<Corvel::SceneRenderer::ObjMeshStatistic, Behaviour>("Corvel.SceneRenderer.ObjMeshStatistic");
        RegisterType<Corvel::SceneRenderer::MultiSubmesh, Behaviour>("Corvel.SceneRenderer.MultiSubmesh");

        RegisterType<ShowFPS, Behaviour>("ShowFPS")
            .AddField(Field<&ShowFPS::m_UpdateShowDeltaTime>("m_UpdateShowDeltaTime"));
        RegisterType<OverDrawDataDisplay, Behaviour>("OverDrawDataDisplay")
            .AddField(Field<&OverDrawDataDisplay::OverDrawDataImage>("OverDrawDataImage"))
            .AddField(Field<&OverDrawDataDisplay::DisplayRampImage>("DisplayRampImage"))
            .AddField(Field<&OverDrawDataDisplay::OverDrawDataInfo>("OverDrawDataInfo"))
            .AddField(Field<&OverDrawDataDisplay::OverDrawDebugImage>("OverDrawDebugImage"));
        RegisterType<CameraProjectViewGizmo, Behaviour>("CameraProjectViewGizmo");
        RegisterType<FPSComponent, Behaviour>("FPSComponent");
        RegisterType<OverDrawDebug, Behaviour>("Corvel.TA.OverDrawDebug");
        RegisterType<MainCameraCaptureGizmosHelper, Behaviour>("Corvel.TA.MainCameraCaptureGizmosHelper");
    });
}

}  // namespace Corvel::TA
