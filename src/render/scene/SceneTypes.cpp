/*
 * Makes the scene renderer's components and parameter assets known to the type registry, and
 * converts four setting structs to JSON and back. RegisterSceneTypes is the entry point: it
 * registers the engine's types, then ties each type here to a full name string and its listed
 * fields to a name string and a member pointer. The to_json and from_json pairs are free functions
 * in the structs' own namespace, where nlohmann's argument-dependent lookup finds them. Two of the
 * readers demand every key, while those for fog layers and post-processing quality accept objects
 * with keys left out.
 */
#include "framework/base/Type.h"
#include "platform/engine/EngineTypes.h"
#include "platform/engine/scene/Field.h"
#include "render/fog/HeightFog.h"
#include "render/lights/CRAddLightsCtr.h"
#include "render/lights/DayNight.h"
#include "render/post/PostLOD.h"
#include "render/lod/LODComponents.h"
#include "render/scene/CRScene.h"
#include "render/terrain/SimpleTerrain.h"

#include <nlohmann/json.hpp>

#include <mutex>
#include <type_traits>

namespace Corvel::SceneRenderer {

// These six keys are the ones the reader below demands. A member added only here is lost on
// reading; one added only to the reader makes it refuse everything written here.
void to_json(nlohmann::json& json, const CRLODCtrWithCameraHeight::LODSetting& s) {
    // nlohmann makes an object of this list only because each element is a pair that starts with a
    // string. One element of another shape would turn the whole value into an array, on which the
    // reader's at calls throw.
    json = {{"height", s.height},
            {"level", s.level},
            {"skinnedMeshLodlevel", s.skinnedMeshLodlevel},
            {"shadowDistance", s.shadowDistance},
            {"cameraNear", s.cameraNear},
            {"cameraFar", s.cameraFar}};
}

// Strict: at throws for an absent key, so data without cameraFar is refused rather than filled in
// with a default. Members are assigned one by one, so that throw leaves s with its first five
// members already changed, and a caller that catches it must discard s.
void from_json(const nlohmann::json& json, CRLODCtrWithCameraHeight::LODSetting& s) {
    using Engine::detail::ReadValue;
    // The type is spelled out in each call and has to follow the member's. If level became a
    // float, ReadValue<int> would still compile, as the int converts silently.
    s.height = ReadValue<float>(json.at("height"));
    s.level = ReadValue<int>(json.at("level"));
    s.skinnedMeshLodlevel = ReadValue<int>(json.at("skinnedMeshLodlevel"));
    s.shadowDistance = ReadValue<float>(json.at("shadowDistance"));
    s.cameraNear = ReadValue<float>(json.at("cameraNear"));
    s.cameraFar = ReadValue<float>(json.at("cameraFar"));
}

// The constructor used by the reader takes a fifth argument that has no key here, so what it
// stands for does not survive a round trip.
void to_json(nlohmann::json& json, const SimpleMeshLODInfo& info) {
    // The two vectors become JSON arrays, and empty vectors become empty arrays, so both keys are
    // present for the reader even when there are no levels.
    json = {{"meshId", info.meshId},
            {"bMultiMeshFBX", info.bMultiMeshFBX},
            {"bLODAssetIsExist", info.bLODAssetIsExist},
            {"lodMeshName", info.lodMeshName}};
}

// Every value is read before info is assigned, so a missing key or a wrong type throws with info
// still as it was, unlike in the member-by-member reader above.
void from_json(const nlohmann::json& json, SimpleMeshLODInfo& info) {
    using Engine::detail::ReadValue;
    // Both vectors go through nlohmann's own get, which takes only true and false as flags: [true,
    // false] is read, [1, 0] throws a type error. Their lengths are not compared here. The last
    // argument is empty on every load.
    info = SimpleMeshLODInfo(ReadValue<std::string>(json.at("meshId")), ReadValue<bool>(json.at("bMultiMeshFBX")),
                             json.at("bLODAssetIsExist").get<std::vector<bool>>(),
                             json.at("lodMeshName").get<std::vector<std::string>>(), {});
}

// Writes all eight members even when they equal their defaults, so data written here keeps its
// values if a default changes later. Data with keys left out follows the new default.
void to_json(nlohmann::json& json, const ExpHeightFogSetting& s) {
    // fogHeightFalloffSlider and fogHeightFalloff are stored as two separate values; neither is
    // worked out from the other here.
    json = {{"enable", s.enable},
            {"fogHeight", s.fogHeight},
            {"fogMaxObserverHeightDifference", s.fogMaxObserverHeightDifference},
            {"fogDensity", s.fogDensity},
            {"fogHeightFalloffSlider", s.fogHeightFalloffSlider},
            {"fogHeightFalloff", s.fogHeightFalloff},
            {"fogDepthStart", s.fogDepthStart},
            {"fogDepthRange", s.fogDepthRange}};
}

// Members left out keep their defaults, as a layer authored before a field
// existed does.
void from_json(const nlohmann::json& json, ExpHeightFogSetting& s) {
    using Engine::detail::ReadValue;
    // On anything but an object, find returns end(). Without this test an array or a number would
    // pass for a layer with every key left out, and no error would show.
    if (!json.is_object()) throw Framework::FormatException("expected a fog layer object");
    // The names are repeated by hand from the writer. A misspelt one would raise no error; its
    // member would just be skipped on each load.
    auto read = [&json](const char* name, auto& member) {
        // member is a reference, so its decltype is T& and decay_t strips that to the T which
        // ReadValue needs. A key present with null does not count as left out: the null goes to
        // ReadValue. An absent key writes nothing, so the member keeps what s came in with, which
        // is the default only if s is freshly made.
        if (auto it = json.find(name); it != json.end()) member = ReadValue<std::decay_t<decltype(member)>>(*it);
    };
    // With only fogHeight given, as 12, the second call writes and the other seven members stay as
    // they were. If ReadValue throws midway, the members before it keep their new values.
    read("enable", s.enable);
    read("fogHeight", s.fogHeight);
    read("fogMaxObserverHeightDifference", s.fogMaxObserverHeightDifference);
    read("fogDensity", s.fogDensity);
    read("fogHeightFalloffSlider", s.fogHeightFalloffSlider);
    read("fogHeightFalloff", s.fogHeightFalloff);
    read("fogDepthStart", s.fogDepthStart);
    read("fogDepthRange", s.fogDepthRange);
}

void to_json(nlohmann::json& json, const PostLOD::QualitySetting& s) {
    // The bloom mode is stored as its enumerator's number, so giving the enumerators other values
    // changes the meaning of data already saved.
    json = {{"m_BloomEnable", s.m_BloomEnable},
            {"m_OptBloomMode", static_cast<int>(s.m_OptBloomMode)},
            {"m_BloomScatter", s.m_BloomScatter},
            {"m_OtherScreenEffectEnable", s.m_OtherScreenEffectEnable},
            {"m_VignetteEnable", s.m_VignetteEnable}};
}

// Lenient like the fog layer reader: a quality object may name just the members it sets. When s is
// reused, the others keep the previous values rather than return to defaults.
void from_json(const nlohmann::json& json, PostLOD::QualitySetting& s) {
    using Engine::detail::ReadValue;
    // An empty object passes and changes nothing; null, an array or a number is refused before any
    // member is touched.
    if (!json.is_object()) throw Framework::FormatException("expected a post-processing quality object");
    auto read = [&json](const char* name, auto& member) {
        if (auto it = json.find(name); it != json.end()) member = ReadValue<std::decay_t<decltype(member)>>(*it);
    };
    read("m_BloomEnable", s.m_BloomEnable);
    // The type comes from the member, so ReadValue is asked for the mode's own type here, though
    // the writer stored an int. The number is not compared with the known modes in this function.
    read("m_OptBloomMode", s.m_OptBloomMode);
    read("m_BloomScatter", s.m_BloomScatter);
    read("m_OtherScreenEffectEnable", s.m_OtherScreenEffectEnable);
    read("m_VignetteEnable", s.m_VignetteEnable);
}

// Any code that needs the types may call this, as often as it likes: one call does the work, and
// calls that overlap it wait for it, so the types are registered whenever this returns normally.
void RegisterSceneTypes() {
    static std::once_flag once;
    // An exception out of the lambda leaves the flag unset, and the next call runs the list again
    // from the top. Nothing inside may lead back to RegisterSceneTypes, since a nested call_once
    // on the same flag cannot finish.
    std::call_once(once, [] {
        using Engine::Field;
        using Framework::RegisterType;
        // Comes first because the types below build on the engine's; nearly all of them name
        // Engine::Behaviour as their base.
        Engine::RegisterEngineTypes();
        // The compiler checks the member pointer but not the string. Renaming a member breaks the
        // build here, while altering its string compiles and leaves data stored under the old name
        // without a match. Here and in the entries below, each string repeats the member's name
        // exactly. The base is Framework::Object because this is a parameter asset that a
        // controller points to, not a component.
        RegisterType<CRSceneParams, Framework::Object>("Corvel.SceneRenderer.CRSceneParams")
            .AddField(Field<&CRSceneParams::sceneType>("sceneType"))
            .AddField(Field<&CRSceneParams::shadowDistance>("shadowDistance"))
            .AddField(Field<&CRSceneParams::cameraNear>("cameraNear"))
            .AddField(Field<&CRSceneParams::cameraFar>("cameraFar"))
            .AddField(Field<&CRSceneParams::effectColorScale>("effectColorScale"))
            .AddField(Field<&CRSceneParams::actorAddLightingScale>("actorAddLightingScale"))
            .AddField(Field<&CRSceneParams::shadowRenderOffsetX>("shadowRenderOffsetX"))
            .AddField(Field<&CRSceneParams::shadowRenderOffsetY>("shadowRenderOffsetY"))
            .AddField(Field<&CRSceneParams::shadowRenderSizeXScale>("shadowRenderSizeXScale"))
            .AddField(Field<&CRSceneParams::shadowRenderSizeYScale>("shadowRenderSizeYScale"))
            .AddField(Field<&CRSceneParams::LODFoldOut>("LODFoldOut"))
            .AddField(Field<&CRSceneParams::objLodLevel>("objLodLevel"))
            .AddField(Field<&CRSceneParams::actorLodLevel>("actorLodLevel"))
            .AddField(Field<&CRSceneParams::pawnLodLevel>("pawnLodLevel"))
            .AddField(Field<&CRSceneParams::outlineNightDark>("outlineNightDark"))
            .AddField(Field<&CRSceneParams::fogDispelLevel>("fogDispelLevel"))
            .AddField(Field<&CRSceneParams::fogDispelLevelLerpTime>("fogDispelLevelLerpTime"))
            .AddField(Field<&CRSceneParams::coverFoldout>("coverFoldout"))
            .AddField(Field<&CRSceneParams::sceneNoiseTiling>("sceneNoiseTiling"))
            .AddField(Field<&CRSceneParams::specLightHeight>("specLightHeight"))
            .AddField(Field<&CRSceneParams::specLightRotation>("specLightRotation"))
            .AddField(Field<&CRSceneParams::coverColor0>("coverColor0"))
            .AddField(Field<&CRSceneParams::coverColor1>("coverColor1"))
            .AddField(Field<&CRSceneParams::coverShadowColor>("coverShadowColor"))
            .AddField(Field<&CRSceneParams::coverSpecColor>("coverSpecColor"))
            .AddField(Field<&CRSceneParams::coverSpecColor1>("coverSpecColor1"))
            .AddField(Field<&CRSceneParams::outlineFoldOut>("outlineFoldOut"))
            .AddField(Field<&CRSceneParams::colorScaleAddFor3DUIText>("colorScaleAddFor3DUIText"));
        // Textures and meshes are set in code; the parameter assets come
        // from content packages.
        RegisterType<CRScene, Engine::Behaviour>("Corvel.SceneRenderer.CRScene")
            .AddField(Field<&CRScene::sceneParams>("sceneParams"))
            .AddField(Field<&CRScene::terrainParams>("terrainParams"))
            .AddField(Field<&CRScene::mainLight>("mainLight"))
            .AddField(Field<&CRScene::coverMelting>("coverMelting"))
            .AddField(Field<&CRScene::ansioScale>("ansioScale"))
            .AddField(Field<&CRScene::coverFoldout>("coverFoldout"))
            .AddField(Field<&CRScene::sceneNoiseTiling>("sceneNoiseTiling"))
            .AddField(Field<&CRScene::specLightHeight>("specLightHeight"))
            .AddField(Field<&CRScene::specLightRotation>("specLightRotation"))
            .AddField(Field<&CRScene::coverColor0>("coverColor0"))
            .AddField(Field<&CRScene::coverColor1>("coverColor1"))
            .AddField(Field<&CRScene::coverShadowColor>("coverShadowColor"))
            .AddField(Field<&CRScene::coverSpecColor>("coverSpecColor"))
            .AddField(Field<&CRScene::coverSpecColor1>("coverSpecColor1"))
            .AddField(Field<&CRScene::targetCoverMeltingScale>("targetCoverMeltingScale"))
            .AddField(Field<&CRScene::currentCoverMeltingScale>("currentCoverMeltingScale"));
        // The weight starts at 1, so an environment that is never given one counts as day.
        RegisterType<CREnvironment, Engine::Behaviour>("Corvel.SceneRenderer.CREnvironment")
            .AddField(Field<&CREnvironment::dayTimeWeight>("dayTimeWeight"));
        // Has no fields, since being enabled or not is all this component tells. The entry just
        // gives the type its name.
        RegisterType<CRSceneCtrlOverride, Engine::Behaviour>("Corvel.SceneRenderer.CRSceneCtrlOverride");
        // The class is empty and is told apart by its type alone, so there is nothing but the name
        // to register.
        RegisterType<CRSceneSpotLight, Engine::Behaviour>("Corvel.SceneRenderer.CRSceneSpotLight");
        // Like CRSceneParams, this derives from Framework::Object and is no component.
        RegisterType<ExpHeightFogParams, Framework::Object>("Corvel.SceneRenderer.ExpHeightFogParams")
            .AddField(Field<&ExpHeightFogParams::expHeightFogSettings>("expHeightFogSettings"))
            .AddField(Field<&ExpHeightFogParams::fogColor>("fogColor"))
            .AddField(Field<&ExpHeightFogParams::directionalInscatteringColor>("directionalInscatteringColor"))
            .AddField(Field<&ExpHeightFogParams::directionalInscatteringExponent>("directionalInscatteringExponent"))
            .AddField(Field<&ExpHeightFogParams::directionalInscatteringStartDistance>(
                "directionalInscatteringStartDistance"))
            .AddField(Field<&ExpHeightFogParams::directionalInscatteringDistanceEffectScale>(
                "directionalInscatteringDistanceEffectScale"))
            .AddField(Field<&ExpHeightFogParams::cameraMinHeightForNoiseFog>("cameraMinHeightForNoiseFog"))
            .AddField(Field<&ExpHeightFogParams::noiseFogHeightScaleInCameraMinHeight>(
                "noiseFogHeightScaleInCameraMinHeight"))
            .AddField(Field<&ExpHeightFogParams::cameraMaxHeightForNoiseFog>("cameraMaxHeightForNoiseFog"))
            .AddField(Field<&ExpHeightFogParams::noiseFogColor>("noiseFogColor"))
            .AddField(Field<&ExpHeightFogParams::noiseFogHeight>("noiseFogHeight"))
            .AddField(Field<&ExpHeightFogParams::noiseFogTiling>("noiseFogTiling"))
            .AddField(Field<&ExpHeightFogParams::noiseFogSpeed>("noiseFogSpeed"))
            .AddField(Field<&ExpHeightFogParams::noiseFogIntensity>("noiseFogIntensity"))
            .AddField(Field<&ExpHeightFogParams::noiseFogShadow>("noiseFogShadow"));
        RegisterType<HeightFog, Engine::Behaviour>("Corvel.SceneRenderer.HeightFog")
            .AddField(Field<&HeightFog::cameras>("cameras"))
            .AddField(Field<&HeightFog::location>("location"))
            .AddField(Field<&HeightFog::bRenderingInSceneView>("bRenderingInSceneView"))
            .AddField(Field<&HeightFog::fogMaskIntensity>("fogMaskIntensity"))
            .AddField(Field<&HeightFog::fogMaskMinPosXZ>("fogMaskMinPosXZ"))
            .AddField(Field<&HeightFog::fogMaskMaxPosXZ>("fogMaskMaxPosXZ"))
            .AddField(Field<&HeightFog::fogSetting>("fogSetting"))
            .AddField(Field<&HeightFog::useNoise>("useNoise"));
        // The rectangle is registered as two separate corners, and nothing here checks that the
        // minimum lies below the maximum.
        RegisterType<CRAddLightsCtr, Engine::Behaviour>("Corvel.SceneRenderer.CRAddLightsCtr")
            .AddField(Field<&CRAddLightsCtr::importantRectMinPos>("importantRectMinPos"))
            .AddField(Field<&CRAddLightsCtr::importantRectMaxPos>("importantRectMaxPos"));
        RegisterType<CRAddLight, Engine::Behaviour>("Corvel.SceneRenderer.CRAddLight")
            .AddField(Field<&CRAddLight::light>("light"))
            .AddField(Field<&CRAddLight::addLightType>("addLightType"));
        // Field names have to be distinct only within one type: light, dayColor and nightColor
        // each occur in a neighbouring entry too.
        RegisterType<CRLightDayNightCtr, Engine::Behaviour>("Corvel.SceneRenderer.CRLightDayNightCtr")
            .AddField(Field<&CRLightDayNightCtr::light>("light"))
            .AddField(Field<&CRLightDayNightCtr::dayColor>("dayColor"))
            .AddField(Field<&CRLightDayNightCtr::nightColor>("nightColor"));
        RegisterType<CRMainColorDayNightCtr, Engine::Behaviour>("Corvel.SceneRenderer.CRMainColorDayNightCtr")
            .AddField(Field<&CRMainColorDayNightCtr::alphaForAnimation>("alphaForAnimation"))
            .AddField(Field<&CRMainColorDayNightCtr::dayColor>("dayColor"))
            .AddField(Field<&CRMainColorDayNightCtr::nightColor>("nightColor"));
        RegisterType<ParticleListenerForLighting, Engine::Behaviour>("Corvel.SceneRenderer.ParticleListenerForLighting")
            .AddField(Field<&ParticleListenerForLighting::sourceParticleSystem>("sourceParticleSystem"))
            .AddField(Field<&ParticleListenerForLighting::targetLight>("targetLight"))
            .AddField(Field<&ParticleListenerForLighting::maxColor>("maxColor"))
            .AddField(Field<&ParticleListenerForLighting::minColor>("minColor"));
        // The QualitySetting reader above does not look at version; it copes with older data by
        // accepting left-out keys.
        RegisterType<PostLOD, Engine::Behaviour>("Corvel.SceneRenderer.PostLOD")
            .AddField(Field<&PostLOD::version>("version"))
            .AddField(Field<&PostLOD::m_QualitySettings>("m_QualitySettings"));
        // The spelling _Effect_LastEffectColorMultify is part of the field's name. Changing it in
        // the string alone would cut off data stored under it.
        RegisterType<MaterialEffectCtrl, Engine::Behaviour>("Corvel.SceneRenderer.MaterialEffectCtrl")
            .AddField(Field<&MaterialEffectCtrl::Tag>("Tag"))
            .AddField(Field<&MaterialEffectCtrl::_Effect_TexScrollEnable>("_Effect_TexScrollEnable"))
            .AddField(Field<&MaterialEffectCtrl::_Effect_ScrollColor1>("_Effect_ScrollColor1"))
            .AddField(Field<&MaterialEffectCtrl::_Effect_ScrollColor2>("_Effect_ScrollColor2"))
            .AddField(Field<&MaterialEffectCtrl::_Effect_FresnelEnable>("_Effect_FresnelEnable"))
            .AddField(Field<&MaterialEffectCtrl::_Effect_FresnelColor1>("_Effect_FresnelColor1"))
            .AddField(Field<&MaterialEffectCtrl::_Effect_FresnelColor2>("_Effect_FresnelColor2"))
            .AddField(Field<&MaterialEffectCtrl::_Effect_FresnelMin>("_Effect_FresnelMin"))
            .AddField(Field<&MaterialEffectCtrl::_Effect_FresnelMax>("_Effect_FresnelMax"))
            .AddField(Field<&MaterialEffectCtrl::_Effect_LastEffectColorMultify>("_Effect_LastEffectColorMultify"))
            .AddField(Field<&MaterialEffectCtrl::_Effect_LastEffectColorAdd>("_Effect_LastEffectColorAdd"));
        RegisterType<ScreenEffectData, Engine::Behaviour>("Corvel.SceneRenderer.ScreenEffectData")
            .AddField(Field<&ScreenEffectData::baseColor0>("baseColor0"))
            .AddField(Field<&ScreenEffectData::baseColor1>("baseColor1"))
            .AddField(Field<&ScreenEffectData::baseColor2>("baseColor2"));

        RegisterType<SkinnedMeshLOD, Engine::Behaviour>("Corvel.SceneRenderer.SkinnedMeshLOD")
            .AddField(Field<&SkinnedMeshLOD::skinnedRenderer>("skinnedRenderer"))
            .AddField(Field<&SkinnedMeshLOD::bPawn>("bPawn"));
        // The count is registered as a value of its own. Nothing here works it out from mLODInfos,
        // so whoever edits the stored list has to see to the count as well.
        RegisterType<SimpleMeshLOD, Engine::Behaviour>("Corvel.SceneRenderer.SimpleMeshLOD")
            .AddField(Field<&SimpleMeshLOD::mLODInfos>("mLODInfos"))
            .AddField(Field<&SimpleMeshLOD::mValidMeshCount>("mValidMeshCount"));
        // Stored LODSetting values need all six keys, as their reader above supplies no defaults.
        RegisterType<CRLODCtrWithCameraHeight, Engine::Behaviour>("Corvel.SceneRenderer.CRLODCtrWithCameraHeight")
            .AddField(Field<&CRLODCtrWithCameraHeight::lodSetting>("lodSetting"));
        RegisterType<CRCameraHeightDisableLOD, Engine::Behaviour>("Corvel.SceneRenderer.CRCameraHeightDisableLOD")
            .AddField(Field<&CRCameraHeightDisableLOD::visibleHeight>("visibleHeight"));
        RegisterType<SceneObjectActiveLOD, Engine::Behaviour>("Corvel.SceneRenderer.SceneObjectActiveLOD")
            .AddField(Field<&SceneObjectActiveLOD::m_inVisibleLevel>("m_inVisibleLevel"));
        // A further type belongs inside this lambda, after the engine types, with its namespace
        // written out in the string by hand.
        RegisterType<CommonObjectActiveWithScene, Engine::Behaviour>(
            "Corvel.SceneRenderer.CommonObjectActiveWithScene")
            .AddField(Field<&CommonObjectActiveWithScene::sceneTypesMask>("sceneTypesMask"));
    });
}

}  // namespace Corvel::SceneRenderer
