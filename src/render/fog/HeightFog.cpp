/*
 * Feeds one fog component's settings to the shaders through global properties each time the scene
 * camera is about to render. Enabling subscribes two camera callbacks: the begin callback turns
 * the fog keyword on and runs Refresh, and the end callback swaps the keywords back. Refresh
 * gathers the transform, camera and mask inputs, has PackHeightFog turn them into vectors, then
 * hands the results to the mask pass and the shader globals. Keywords, globals and the mask pass's
 * statics are shared by the whole process, so with several enabled fogs the last one refreshed
 * supplies the values.
 */
#include "render/fog/HeightFog.h"

#include "platform/engine/object/SceneObject.h"
#include "platform/engine/services/Console.h"
#include "platform/render/RenderPipeline.h"
#include "platform/render/ShaderGlobals.h"
#include "render/pipeline/fog/RenderMiniHeightFogMaskPass.h"
#include "render/scene/CRScene.h"

namespace Corvel::SceneRenderer {
namespace {

using Engine::Rendering::ShaderGlobals;
using Engine::Rendering::ShaderProperty;

// Each member initialiser resolves one shader property name, so constructing the struct does all
// the lookups and later frames use plain integers.
struct FogIds {
    int inscatteringLightDirection = ShaderProperty::ToId("_InscatteringLightDirection");
    int directionalInscatteringColor = ShaderProperty::ToId("_DirectionalInscatteringColor");
    int rayOriginTerms = ShaderProperty::ToId("_ExponentialFogRayOriginTerms");
    int heightFalloffs = ShaderProperty::ToId("_ExponentialFogHeightFalloffs");
    int maxObserverHeight = ShaderProperty::ToId("_ExponentialFogMaxObserverHeight");
    int depthParam1 = ShaderProperty::ToId("_ExponentialFogDepthParam1");
    int depthParam2 = ShaderProperty::ToId("_ExponentialFogDepthParam2");
    int parameters3 = ShaderProperty::ToId("_ExponentialFogParameters3");
    int parameters5 = ShaderProperty::ToId("_ExponentialFogParameters5");
    int colorParameter = ShaderProperty::ToId("_ExponentialFogColorParameter");
    int noiseParameter = ShaderProperty::ToId("_ExponentialFogNoiseParameter");
    int noiseColorParameter = ShaderProperty::ToId("_ExponentialFogNoiseColorParameter");
    int mask1 = ShaderProperty::ToId("_ExponentialFogMask1");
    int maskMinPosAndSize = ShaderProperty::ToId("_FogMaskMinPosAndSizeInWS");
    int noiseTexture = ShaderProperty::ToId("_ExponentialFogNoiseTexture");
};

// The function-local static delays the lookups until the first Refresh instead of running them
// during static initialisation, and the language guarantees it is built once even under concurrent
// calls.
const FogIds& Ids() {
    static const FogIds ids;
    return ids;
}

}  // namespace

void HeightFog::OnEnable() {
    if (s_ActiveOneCallback) s_ActiveOneCallback();
    using Engine::Rendering::RenderPipeline;
    // The callback captures this, so the subscription must be dropped before the component dies;
    // OnDisable and OnDestroy both see to that. Other cameras are filtered out by address.
    mBegin = RenderPipeline::BeginCameraRendering().Subscribe([this](auto&, Engine::Camera& camera) {
        if (&camera != CRScene::SceneCamera()) return;
        ShaderGlobals::EnableKeyword(s_Keyword);
        ShaderGlobals::DisableKeyword(s_Keyword_Off_Editor);
        Refresh();
    });
    mEnd = RenderPipeline::EndCameraRendering().Subscribe([](auto&, Engine::Camera& camera) {
        if (&camera != CRScene::SceneCamera()) return;
        ShaderGlobals::DisableKeyword(s_Keyword);
        ShaderGlobals::EnableKeyword(s_Keyword_Off_Editor);
    });
}

void HeightFog::Unsubscribe() {
    // Disabling and then destroying a component gets here twice. The second call stops at this
    // test, so it can't switch off the global keyword that another fog may have turned on in
    // between.
    if (!mBegin && !mEnd) return;
    mBegin = {};
    mEnd = {};
    ShaderGlobals::DisableKeyword(s_Keyword);
}

void HeightFog::OnDisable() { Unsubscribe(); }
void HeightFog::OnDestroy() { Unsubscribe(); }

void HeightFog::Refresh() {
    ExpHeightFogParams* params = FogSetting();
    if (!params) return;
    Engine::Transform& transform = GetTransform();
    // A followed transform supplies position and local scale but not rotation, so the light
    // direction still comes from this object. The copy has to precede the reads of
    // transform.Position() below, or the fog would lag one refresh behind.
    if (const Engine::Transform* follow = location.Get()) {
        transform.SetPosition(follow->Position());
        transform.SetLocalScale(follow->LocalScale());
    }
    HeightFogInputs inputs;
    inputs.position = transform.Position();
    inputs.forward = transform.Rotation() * Engine::Vector3{0, 0, 1};
    // Refresh is public and can run with no scene camera set; cameraY then keeps the default from
    // HeightFogInputs.
    if (const Engine::Camera* camera = CRScene::SceneCamera()) inputs.cameraY = camera->GetTransform().Position().y;
    inputs.hasMaskTexture = fogOffsetMaskTex != nullptr;
    inputs.fogMaskIntensity = fogMaskIntensity;
    inputs.fogMaskMinPosXZ = fogMaskMinPosXZ;
    inputs.fogMaskMaxPosXZ = fogMaskMaxPosXZ;
    const HeightFogGlobals g = PackHeightFog(*params, inputs);
    // The flag is not cleared again, so a bad range is logged once per component rather than on
    // every frame.
    if (g.badDepthRanges != 0 && !mWarnedDepthRange) {
        mWarnedDepthRange = true;
        Engine::Console::LogWarning("HeightFog " + Name() + ": a fog layer's fogDepthRange is not above 0; its depth terms are 0.");
    }

    using RenderPipelineExtensions::RenderMiniHeightFogMaskPass;
    RenderMiniHeightFogMaskPass::s_minPos = g.maskMinPos;
    RenderMiniHeightFogMaskPass::s_maxPos = g.maskMaxPos;
    RenderMiniHeightFogMaskPass::s_fogStartHeight = g.fogStartHeight;

    const FogIds& ids = Ids();
    ShaderGlobals::SetVector(ids.inscatteringLightDirection, g.inscatteringLightDirection);
    ShaderGlobals::SetVector(ids.directionalInscatteringColor, g.directionalInscatteringColor);
    ShaderGlobals::SetVector(ids.rayOriginTerms, g.rayOriginTerms);
    ShaderGlobals::SetVector(ids.heightFalloffs, g.heightFalloffs);
    ShaderGlobals::SetVector(ids.maxObserverHeight, g.maxObserverHeight);
    ShaderGlobals::SetVector(ids.depthParam1, g.depthParam1);
    ShaderGlobals::SetVector(ids.depthParam2, g.depthParam2);
    ShaderGlobals::SetVector(ids.parameters5, g.parameters5);
    ShaderGlobals::SetVector(ids.colorParameter, g.colorParameter);
    ShaderGlobals::SetVector(ids.noiseParameter, g.noiseParameter);
    ShaderGlobals::SetVector(ids.noiseColorParameter, g.noiseColorParameter);
    // Without a mask the shader still gets a bound texture, a white one that samples as 1, and
    // hasMaskTexture has already told the packing step that no real mask exists.
    ShaderGlobals::SetTexture(ids.mask1, fogOffsetMaskTex ? fogOffsetMaskTex : Engine::Texture2D::WhiteTexture());
    ShaderGlobals::SetVector(ids.maskMinPosAndSize, g.maskMinPosAndSize);
    ShaderGlobals::SetTexture(ids.noiseTexture, NoiseTexture ? NoiseTexture : Engine::Texture2D::WhiteTexture());
}

}  // namespace Corvel::SceneRenderer
