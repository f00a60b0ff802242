/*
 * Drives the scene-wide render settings of the active scene. Enabling it switches on the
 * environment object, finds the scene's controllers and saves the pipeline's shadow distance;
 * Update then pushes camera ranges, shadow settings, shader keywords and cover parameters out
 * again each frame, and disabling puts the shadow distance back. Most of the output goes to global
 * state: shader globals, the pipeline asset and the static fields of ShadowUtils. Registered
 * overrides take the camera ranges and shadow settings away from the scene for as long as one is
 * alive. The parameter asset may be missing, so each use of it is guarded.
 */
#include "render/scene/CRScene.h"

#include "platform/engine/math/Quaternion.h"
#include "platform/engine/object/SceneObject.h"
#include "platform/engine/object/Transform.h"
#include "platform/engine/services/Console.h"
#include "platform/render/RenderPipeline.h"
#include "platform/render/SceneCameras.h"
#include "platform/render/ShaderGlobals.h"
#include "render/fog/HeightFog.h"
#include "render/lights/CRAddLightsCtr.h"
#include "render/lod/LODComponents.h"
#include "render/pipeline/ShadowUtils.h"

namespace Corvel::SceneRenderer {
namespace {

using Engine::Rendering::ShaderGlobals;
using Engine::Rendering::ShaderProperty;

struct PropertyIds {
    int coverMap = ShaderProperty::ToId("_CoverMap");
    int coverNormal = ShaderProperty::ToId("_CoverNormal");
    int sceneNoise = ShaderProperty::ToId("_SceneNoise");
    int sceneNoiseTiling = ShaderProperty::ToId("_SceneNoiseTiling");
    int coverColor0 = ShaderProperty::ToId("_CoverColor0");
    int coverColor1 = ShaderProperty::ToId("_CoverColor1");
    int coverShadowColor = ShaderProperty::ToId("_CoverShadowColor");
    int coverSpecColor = ShaderProperty::ToId("_CoverSpecColor");
    int coverSpecColor1 = ShaderProperty::ToId("_CoverSpecColor1");
    int coverGlobalParams0 = ShaderProperty::ToId("_CoverGlobalParams0");
    int coverGlobalParams1 = ShaderProperty::ToId("_CoverGlobalParams1");
    int coverGlobalParams2 = ShaderProperty::ToId("_CoverGlobalParams2");
    int coverGlobalParams3 = ShaderProperty::ToId("_CoverGlobalParams3");
    int globalOtherParam0 = ShaderProperty::ToId("_GlobalOtherParam0");
    int coverSpecularLightingDir = ShaderProperty::ToId("_CoverSpecularLightingDir");
    int outlineNightDark = ShaderProperty::ToId("_OutlineNightDark");
    int colorScaleAdd3DUI = ShaderProperty::ToId("_3DUI_ColorScaleAdd");
    int dayTime = ShaderProperty::ToId("_DayTime");
    int effectColorScale = ShaderProperty::ToId("_Scene_EffectColorScale");
};

// Built on the first call rather than at program start, then shared by all later calls.
const PropertyIds& Ids() {
    static const PropertyIds ids;
    return ids;
}

// May be null when no pipeline asset is active; callers check before use.
Engine::Rendering::RenderPipelineAsset* Pipeline() { return Engine::Rendering::RenderPipeline::ActiveAsset().get(); }


// Active once the activation under way reaches it: itself and every object
// up to `root` active on their own. Children are not yet marked active in
// the hierarchy while their parent's enable callbacks run.
bool ActiveUpTo(const Engine::SceneObject& object, const Engine::SceneObject& root) {
    // The root's own state is not tested, so an object that is the root itself passes at once.
    // Running out of parents means the object is not below the root and counts as inactive.
    for (const Engine::SceneObject* o = &object; o != &root;) {
        if (!o->ActiveSelf()) return false;
        const Engine::Transform* parent = o->GetTransform().Parent();
        if (!parent) return false;
        o = &parent->GetSceneObject();
    }
    return true;
}

// The first T on `object` or below it; with activeOnly, only where the
// activation of `object` reaches.
template <class T>
T* FirstBelow(const Engine::SceneObject& object, bool activeOnly) {
    for (T* found : object.GetComponentsInChildren<T>(true)) {
        if (!activeOnly || ActiveUpTo(found->GetSceneObject(), object)) return found;
    }
    return nullptr;
}

}  // namespace

CRScene* CRScene::Current() { return sScene.Get(); }

// An explicitly set camera wins; once it is gone or cleared, the main camera takes over.
Engine::Camera* CRScene::SceneCamera() {
    if (Engine::Camera* camera = sSceneCamera.Get()) return camera;
    return Engine::Rendering::SceneCameras::MainCamera();
}

void CRScene::SetSceneCamera(Engine::Camera* camera) { sSceneCamera = camera; }

void CRScene::NotifyFogDispelLevel(int level) {
    // The old level has to be saved before it is overwritten, so that both ends of the change stay
    // readable.
    lastFogDispelLevel = currentFogDispelLevel;
    currentFogDispelLevel = level;
}

void CRScene::StaticLateUpdate() { ApplyShaderLevel(); }

void CRScene::Destroy() { ClearSimpleMeshLODInfo(); }

// At most one of the two keywords is on after levels 0 to 3: none for 0 and 1, _LOW for 2,
// _ULTRA_LOW for 3. Each case sets both, since the other may be left from an earlier level. Other
// values change nothing.
void CRScene::ApplyShaderLevel() {
    switch (shaderLevel) {
        case 0:
        case 1:
            ShaderGlobals::DisableKeyword("_LOW");
            ShaderGlobals::DisableKeyword("_ULTRA_LOW");
            break;
        case 2:
            ShaderGlobals::EnableKeyword("_LOW");
            ShaderGlobals::DisableKeyword("_ULTRA_LOW");
            break;
        case 3:
            ShaderGlobals::DisableKeyword("_LOW");
            ShaderGlobals::EnableKeyword("_ULTRA_LOW");
            break;
        default:
            break;
    }
}

void CRScene::SetHeightFogCtrl(HeightFog* fog) { childFog = fog; }
void CRScene::SetAddLightsCtr(CRAddLightsCtr* controller) { addLightsCtr = controller; }

// Searches afresh on each call and replaces the stored reference, even one given through
// SetHeightFogCtrl. The result is null without an environment or an active fog below it.
HeightFog* CRScene::GetHeightFog() {
    CREnvironment* env = environment.Get();
    childFog = env ? FirstBelow<HeightFog>(env->GetSceneObject(), true) : nullptr;
    return childFog.Get();
}

// Works as GetHeightFog does, so Update, which reads the stored reference, sees what the last
// search or SetAddLightsCtr left.
CRAddLightsCtr* CRScene::GetAddLightsCtr() {
    CREnvironment* env = environment.Get();
    addLightsCtr = env ? FirstBelow<CRAddLightsCtr>(env->GetSceneObject(), true) : nullptr;
    return addLightsCtr.Get();
}

void CRScene::Register(CRSceneCtrlOverride* ctrlOverride) {
    if (ctrlOverride) AddUnique(sceneCtrlOverride, ctrlOverride);
}

void CRScene::UnRegister(CRSceneCtrlOverride* ctrlOverride) { RemoveItem(sceneCtrlOverride, ctrlOverride); }

bool CRScene::HasOverride() {
    // Overrides that died without unregistering are dropped first; otherwise they would hold the
    // scene's own settings back for good.
    std::erase_if(sceneCtrlOverride, [](const auto& ref) { return !ref; });
    return !sceneCtrlOverride.empty();
}

// Warns on the first miss only, because Update asks on every frame.
bool CRScene::ParamsPresent() {
    if (sceneParams) return true;
    if (!mWarnedNoParams) {
        mWarnedNoParams = true;
        Engine::Console::LogWarning("CRScene " + Name() + " has no sceneParams: shadow distance and effect colour are left alone.");
    }
    return false;
}

void CRScene::OnEnable() {
    sScene = this;
    // Inactive objects are included, because OnDisable switches the environment off and a search
    // for active ones would miss it on the next enable.
    environment = FirstBelow<CREnvironment>(GetSceneObject(), false);
    if (CREnvironment* env = environment.Get()) {
        env->GetSceneObject().SetActive(true);
        // Called for the reference it stores, not for its result; the same goes for the fog below.
        GetAddLightsCtr();
        GetHeightFog();
    }
    mLODWithCameraHeight = GetComponent<CRLODCtrWithCameraHeight>();
    for (SimpleMeshLOD* lod : GetSceneObject().GetComponentsInChildren<SimpleMeshLOD>(true)) {
        // LODs on switched-off objects are left out, judged by their own flags up to this object.
        if (ActiveUpTo(lod->GetSceneObject(), GetSceneObject())) lod->RegisterMeshes();
    }
    if (ParamsPresent()) {
        if (auto* pipeline = Pipeline()) {
            // Saved before it is overwritten, so that OnDisable can restore it. Without parameters
            // or a pipeline nothing is saved and nothing will be restored.
            _shadowDistance = pipeline->shadowDistance;
            pipeline->shadowDistance = sceneParams->shadowDistance;
        }
    }
    // Sent here as well as in Update, so the shader globals are set before the first Update.
    RefreshCoverParams();
    SetRenderParms();
    UpdateSkinnedMeshLOD();
    UpdateSimpleMeshLOD();
}

void CRScene::Update() {
    // Repeated here because another scene's enable may have taken the place; the scene updated
    // last is the current one.
    sScene = this;
    Engine::Camera* camera = SceneCamera();
    if (camera) {
        camera->SetOpaqueSortMode(Engine::OpaqueSortMode::NoDistanceSort);
        Engine::Rendering::SceneCameras::SetShadowProjection(Engine::Rendering::ShadowProjection::CloseFit);
    }
    if (Engine::Light* light = mainLight.Get()) light->SetUseViewFrustumForShadowCasterCull(true);

    // Asked once, so the camera and shadow parts below decide from the same answer within a frame.
    const bool overridden = HasOverride();
    if (!overridden && camera) {
        std::optional<float> shadowDistance;
        // A height-based LOD controller takes precedence over the scene parameters. If it has no
        // current setting, the parameters don't step in: the clip planes and shadow distance keep
        // their last values.
        if (CRLODCtrWithCameraHeight* lod = mLODWithCameraHeight.Get()) {
            lod->Refresh();
            if (const auto* setting = lod->CurrentLODSetting()) {
                shadowDistance = setting->shadowDistance;
                camera->SetNearClipPlane(setting->cameraNear);
                camera->SetFarClipPlane(setting->cameraFar);
            }
        } else if (sceneParams) {
            shadowDistance = sceneParams->shadowDistance;
            camera->SetNearClipPlane(sceneParams->cameraNear);
            camera->SetFarClipPlane(sceneParams->cameraFar);
        }
        // An empty value means no source gave a distance, so the pipeline's own stays.
        if (auto* pipeline = Pipeline(); pipeline && shadowDistance) pipeline->shadowDistance = *shadowDistance;
    }

    using RenderPipelineExtensions::ShadowUtils;
    // These are statics that keep their last values, so they are written in both branches. Without
    // the reset, an override would inherit the scene's offsets and scales.
    if (overridden || !sceneParams) {
        ShadowUtils::s_offsetShadowX = ShadowUtils::c_offsetShadowX;
        ShadowUtils::s_offsetShadowY = ShadowUtils::c_offsetShadowY;
        ShadowUtils::s_sizeXScale = ShadowUtils::c_sizeXScale;
        ShadowUtils::s_sizeYScale = ShadowUtils::c_sizeYScale;
    } else {
        ShadowUtils::s_offsetShadowX = sceneParams->shadowRenderOffsetX;
        ShadowUtils::s_offsetShadowY = sceneParams->shadowRenderOffsetY;
        ShadowUtils::s_sizeXScale = sceneParams->shadowRenderSizeXScale;
        ShadowUtils::s_sizeYScale = sceneParams->shadowRenderSizeYScale;
    }

    // Runs even while an override is registered; overrides affect only the camera and shadow parts
    // above.
    if (ParamsPresent()) {
        ShaderGlobals::SetColor(Ids().effectColorScale, sceneParams->effectColorScale);
        if (CRAddLightsCtr* lights = addLightsCtr.Get()) lights->SetActorAddLightingScale(sceneParams->actorAddLightingScale);
    }
    ApplyShaderLevel();
    UpdateSkinnedMeshLOD();
    UpdateSimpleMeshLOD();
    RefreshCoverParams();
    SetRenderParms();
}

// Cleared only after Update, so a change flagged earlier in the frame is still visible to the LOD
// updates there.
void CRScene::LateUpdate() { lodDirty = false; }

void CRScene::OnDisable() {
    if (CREnvironment* env = environment.Get()) env->GetSceneObject().SetActive(false);
    UnLoadAllSimpleMeshLODUnnecessary();
    if (_shadowDistance) {
        if (auto* pipeline = Pipeline()) pipeline->shadowDistance = *_shadowDistance;
    }
    // Emptied after the restore, so that a later disable can't write back an outdated distance.
    _shadowDistance.reset();
}

void CRScene::OnDestroy() {
    environment = nullptr;
    mLODWithCameraHeight = nullptr;
    addLightsCtr = nullptr;
    childFog = nullptr;
}

// Sends the parameter asset to the shaders again on each call, so edits to it show up at the next
// Update. Without an asset the globals keep their last values.
void CRScene::RefreshCoverParams() {
    if (!sceneParams) return;
    const CRSceneParams& p = *sceneParams;
    const PropertyIds& ids = Ids();
    ShaderGlobals::SetTexture(ids.sceneNoise, p.sceneNoise);
    ShaderGlobals::SetTexture(ids.coverMap, p.coverLumSpecAnsio);
    ShaderGlobals::SetTexture(ids.coverNormal, p.coverNrm);
    ShaderGlobals::SetFloat(ids.sceneNoiseTiling, p.sceneNoiseTiling);
    // The cover colours are converted to linear before they are sent, whereas effectColorScale in
    // Update goes out as it is.
    ShaderGlobals::SetColor(ids.coverColor0, p.coverColor0.Linear());
    ShaderGlobals::SetColor(ids.coverColor1, p.coverColor1.Linear());
    ShaderGlobals::SetColor(ids.coverShadowColor, p.coverShadowColor.Linear());
    ShaderGlobals::SetColor(ids.coverSpecColor, p.coverSpecColor.Linear());
    ShaderGlobals::SetColor(ids.coverSpecColor1, p.coverSpecColor1.Linear());
    // The z component comes from the scene's coverMelting; the asset's own z is not used.
    ShaderGlobals::SetVector(ids.coverGlobalParams0, {p.coverParams0.x, p.coverParams0.y, coverMelting, p.coverParams0.w});
    ShaderGlobals::SetVector(ids.coverGlobalParams1, p.coverParams1);
    ShaderGlobals::SetVector(ids.coverGlobalParams2, p.coverParams2);
    // Only z is scaled, so ansioScale = 0.5 turns an authored z of 0.8 into 0.4.
    ShaderGlobals::SetVector(ids.coverGlobalParams3,
                             {p.coverParams3.x, p.coverParams3.y, p.coverParams3.z * ansioScale, p.coverParams3.w});
    ShaderGlobals::SetVector(ids.globalOtherParam0, p.otherParam0);
    const Engine::Vector3 dir = ComputeDirection(p.specLightHeight, p.specLightRotation);
    ShaderGlobals::SetVector(ids.coverSpecularLightingDir, {dir.x, dir.y, dir.z, 0});
}

void CRScene::SetRenderParms() {
    if (!sceneParams) return;
    ShaderGlobals::SetFloat(Ids().outlineNightDark, sceneParams->outlineNightDark);
    ShaderGlobals::SetFloat(Ids().colorScaleAdd3DUI, sceneParams->colorScaleAddFor3DUIText);
}

// Height and rotation are in degrees and count relative to the main light when there is one: a
// height of 10 with the light at 50 gives 60. The result is negated to point back towards the
// light; with both angles at 0 and no light it is (0, 0, -1).
Engine::Vector3 CRScene::ComputeDirection(float height, float rotation) const {
    if (const Engine::Light* light = mainLight.Get()) {
        const Engine::Vector3 angles = light->GetTransform().EulerAngles();
        height += angles.x;
        rotation += angles.y;
    }
    const Engine::Vector3 forward = Engine::Quaternion::Euler(height, rotation, 0) * Engine::Vector3{0, 0, 1};
    return {-forward.x, -forward.y, -forward.z};
}

// Registers with the scene that is current at this moment; if there is none, the override has no
// effect until it is enabled again.
void CRSceneCtrlOverride::OnEnable() {
    if (CRScene* scene = CRScene::Current()) scene->Register(this);
}

void CRSceneCtrlOverride::OnDisable() {
    if (CRScene* scene = CRScene::Current()) scene->UnRegister(this);
}

}  // namespace Corvel::SceneRenderer
