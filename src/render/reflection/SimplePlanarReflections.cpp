/*
 * Draws a mirror image of the scene for the main camera and publishes it as a global texture with
 * an alpha. While enabled, the component listens to the pipeline's camera start event; the handler
 * places a hidden camera behind the mirror plane, renders it into a temporary texture, and then
 * publishes that texture or a blurred copy. Render state such as culling and LOD is global, so it
 * is changed just before the mirror render and set again right after it. The hidden camera is
 * shared by the instances, while textures and blur material belong to each one. Cleanup undoes all
 * of this on disable and on destroy.
 */
#include "render/reflection/SimplePlanarReflections.h"

#include "platform/engine/Engine.h"
#include "platform/engine/object/Transform.h"
#include "platform/engine/services/Console.h"
#include "platform/engine/services/display/QualitySettings.h"
#include "platform/render/CameraData.h"
#include "platform/render/CommandBuffer.h"
#include "platform/render/RenderPipeline.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/ShaderGlobals.h"
#include "render/reflection/ReflectionMath.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace CV::Rendering {

using namespace Engine;
using namespace Engine::Rendering;

namespace {

const int kBlurOffset = ShaderProperty::ToId("_BlurOffset");
const int kTemp1 = ShaderProperty::ToId("_Temp1");
const int kTemp2 = ShaderProperty::ToId("_Temp2");
// Hidden and not saved.
constexpr int kHideAndDontSave = 61;

// A camera without pipeline data counts as a game camera.
CameraType TypeOf(const Camera& camera) {
    const auto* settings = camera.GetComponent<CameraPipelineData>();
    return settings ? settings->Type() : CameraType::Game;
}

// Adds the pipeline data when the camera has none, so the type is never lost.
void SetType(Camera& camera, CameraType type) {
    auto* settings = camera.GetComponent<CameraPipelineData>();
    if (!settings) settings = &camera.GetSceneObject().AddComponent<CameraPipelineData>();
    settings->SetType(type);
}

}  // namespace

SimplePlanarReflections::SimplePlanarReflections()
    : m_PlanarReflectionTextureId(ShaderProperty::ToId("_PlanarReflectionTexture")),
      m_PlanarReflectionAlphaId(ShaderProperty::ToId("_PlanarReflectionAlpha")) {}

float SimplePlanarReflections::GetScaleValue() const {
    switch (settings.resolutionQuality) {
        case ResolutionQuality::Ultra: return 1.0f;
        case ResolutionQuality::High: return 0.5f;
        case ResolutionQuality::Medium: return 0.33f;
        case ResolutionQuality::Low: return 0.25f;
    }
    // Reached only by a value outside the enum, for example from a bad cast; it then scales like
    // High.
    return 0.5f;
}

Vector2Int SimplePlanarReflections::ReflectionResolution(const Camera& camera, float scale) const {
    const Rect rect = CameraData::For(const_cast<Camera&>(camera), 1).pixelRect;
    const float multiplier = GetScaleValue();
    // With 1920 x 1080 pixels, scale 1 and Medium, 633.6 x 356.4 becomes 633 x 356. The lower
    // bound of 1 keeps an empty camera rectangle from asking for a texture without size.
    const int width = static_cast<int>(rect.width * scale * multiplier);
    const int height = static_cast<int>(rect.height * scale * multiplier);
    return {std::max(width, 1), std::max(height, 1)};
}

void SimplePlanarReflections::OnEnable() {
    // The flag keeps a repeated enable from adding the handler twice, which would render the
    // mirror twice per frame.
    if (m_Subscribed) return;
    RenderPipeline::BeginCameraRendering().Add(Framework::MakeDelegate<&SimplePlanarReflections::ExecutePlanarReflections>(this));
    m_Subscribed = true;
}

void SimplePlanarReflections::OnDisable() { Cleanup(); }
void SimplePlanarReflections::OnDestroy() { Cleanup(); }

// Runs on disable and again on destroy. The flag and the emptied references turn the second run
// into a no-op unless the component was enabled in between.
void SimplePlanarReflections::Cleanup() {
    if (m_Subscribed) {
        RenderPipeline::BeginCameraRendering().Remove(
            Framework::MakeDelegate<&SimplePlanarReflections::ExecutePlanarReflections>(this));
        m_Subscribed = false;
    }
    if (Camera* reflection = m_ReflectionCamera.Get()) {
        // The camera lets go of the texture before that goes back to the pool below.
        reflection->SetTargetTexture(nullptr);
        Engine::Destroy(&reflection->GetSceneObject());
    }
    // The reference is shared, so this drops the camera for other instances too; their next
    // UpdateReflectionCamera creates a new one.
    m_ReflectionCamera = nullptr;
    if (m_ReflectionTexture) RenderTexture::ReleaseTemporary(m_ReflectionTexture);
    if (m_BlurReflectionTexture) RenderTexture::ReleaseTemporary(m_BlurReflectionTexture);
    m_ReflectionTexture.reset();
    m_BlurReflectionTexture.reset();
    m_BlurMaterial.reset();
}

void SimplePlanarReflections::ExecutePlanarReflections(ScriptableRenderContext& context, Camera& camera) {
    // The event fires for other cameras as well. These early returns must stay above the global
    // state changes, or the state would not be put back.
    if (&camera != MainCamera()) return;
    const CameraType type = TypeOf(camera);
    if (type == CameraType::Reflection || type == CameraType::Preview || type == CameraType::SceneView) return;
    if (!IsActiveAndEnabled()) return;

    // A missing shader is looked up again, and logged again, on each call. Meanwhile the mirror is
    // published without blur.
    if (!m_BlurMaterial) {
        std::shared_ptr<const Shader> used;
        m_BlurMaterial = CommonUtil::GetShaderMaterial(nullptr, kBlurShader, used);
        if (!m_BlurMaterial) Console::LogError(fmt::format("Can't find blur shader {}", kBlurShader));
    }

    // Mirroring reverses the winding of triangles, so without this the front faces would be culled
    // and the back faces drawn.
    GL::SetInvertCulling(true);
    RenderSettings::SetFog(false);
    const int maximumLOD = QualitySettings::MaximumLODLevel();
    const float lodBias = QualitySettings::LodBias();
    // The mirror gets by with coarser models. A bias of 2, for example, drops to 1 until the saved
    // values return after the render.
    QualitySettings::SetMaximumLODLevel(1);
    QualitySettings::SetLodBias(lodBias * 0.5f);

    // This creates the camera when there is none, which makes the dereference on the next line
    // valid.
    UpdateReflectionCamera(camera);
    Camera& reflection = *m_ReflectionCamera.Get();
    // UpdateReflectionCamera leaves the type at Game; the main camera's own type replaces it here.
    SetType(reflection, type);

    const auto& asset = RenderPipeline::ActiveAsset();
    const Vector2Int size = ReflectionResolution(camera, asset ? asset->renderScale : 1.0f);
    // The texture outlives the frame, so a new quality level has to drop it to get one of the new
    // size.
    if (settings.resolutionQuality != m_ResolutionQuality) {
        m_ResolutionQuality = settings.resolutionQuality;
        if (m_ReflectionTexture) RenderTexture::ReleaseTemporary(m_ReflectionTexture);
        m_ReflectionTexture.reset();
    }
    if (!m_ReflectionTexture) {
        RenderTextureDescriptor descriptor;
        descriptor.width = size.x;
        descriptor.height = size.y;
        // The scene itself is drawn into this texture and needs depth testing, unlike the blur
        // targets.
        descriptor.depthBufferBits = 16;
        descriptor.colorFormat = RenderTexture::SupportsFormat(RenderTextureFormat::RGB111110Float)
                                     ? RenderTextureFormat::RGB111110Float
                                     : RenderTextureFormat::DefaultHDR;
        descriptor.sRGB = false;
        descriptor.useMipMap = true;
        descriptor.autoGenerateMips = true;
        m_ReflectionTexture = RenderTexture::GetTemporary(descriptor);
        m_ReflectionTexture->SetName("_PlanarReflectionTexture");
    }
    reflection.SetTargetTexture(m_ReflectionTexture);
    // An orthographic camera skips the render, but the state below must be set again either way.
    if (!reflection.Orthographic()) context.RenderSingleCamera(reflection);

    GL::SetInvertCulling(false);
    RenderSettings::SetFog(true);
    QualitySettings::SetMaximumLODLevel(maximumLOD);
    QualitySettings::SetLodBias(lodBias);

    if (settings.enableBlur && m_BlurMaterial) {
        Blur(context, size);
    } else {
        ShaderGlobals::SetTexture(m_PlanarReflectionTextureId, RenderTargetIdentifier(m_ReflectionTexture));
    }
    ShaderGlobals::SetFloat(m_PlanarReflectionAlphaId, settings.reflectionAlpha);
}

void SimplePlanarReflections::Blur(ScriptableRenderContext& context, const Vector2Int& size) {
    RenderTextureDescriptor descriptor = m_ReflectionTexture->Descriptor();
    // The blur only copies colour between textures, so it needs neither multisampling nor depth.
    descriptor.msaaSamples = 1;
    descriptor.depthBufferBits = 0;
    if (!m_BlurReflectionTexture) {
        m_BlurReflectionTexture = RenderTexture::GetTemporary(descriptor);
        m_BlurReflectionTexture->SetName("Blur ReflectionTex");
    }
    CommandBuffer* cmd = CommandBufferPool::Get("Blur Reflection");
    const float downsample = std::max(settings.blurDownsample, 1.0f);
    // Halves round to even, as the default rounding mode does.
    descriptor.width = std::max(static_cast<int>(std::nearbyint(static_cast<float>(size.x) / downsample)), 1);
    // Rounding to even turns 633 / 2 = 316.5 into 316 and 635 / 2 = 317.5 into 318.
    descriptor.height = std::max(static_cast<int>(std::nearbyint(static_cast<float>(size.y) / downsample)), 1);
    cmd->GetTemporaryRT(kTemp1, descriptor);
    cmd->GetTemporaryRT(kTemp2, descriptor);
    const Material* material = m_BlurMaterial.get();
    RenderTargetIdentifier current = RenderTargetIdentifier::Temporary(kTemp1);
    RenderTargetIdentifier other = RenderTargetIdentifier::Temporary(kTemp2);
    // The offset is set through the command buffer, not directly, so that each blit runs with its
    // own value. With blurSize 0 and 4 iterations the blits use offsets 1, 1, 2, 3 and 4.
    cmd->SetGlobalFloat(kBlurOffset, settings.blurSize + 1);
    cmd->Blit(RenderTargetIdentifier(m_ReflectionTexture), current, material, 0);
    for (int i = 1; i < settings.blurIterations; ++i) {
        cmd->SetGlobalFloat(kBlurOffset, settings.blurSize + static_cast<float>(i));
        cmd->Blit(current, other, material, 0);
        // After the swap `current` again holds the newest result, for the next round or the final
        // blit. With 1 iteration or fewer the loop is skipped and `current` is still the first
        // blit's target.
        std::swap(current, other);
    }
    cmd->SetGlobalFloat(kBlurOffset, settings.blurSize + static_cast<float>(settings.blurIterations));
    cmd->Blit(current, RenderTargetIdentifier(m_BlurReflectionTexture), material, 0);
    // Queued after the last blit, so the texture is published once its content is complete.
    cmd->SetGlobalTexture(m_PlanarReflectionTextureId, RenderTargetIdentifier(m_BlurReflectionTexture));
    cmd->ReleaseTemporaryRT(kTemp1);
    cmd->ReleaseTemporaryRT(kTemp2);
    context.ExecuteCommandBuffer(*cmd);
    CommandBufferPool::Release(cmd);
}

void SimplePlanarReflections::CreateReflectionCamera(const Camera& camera) {
    SceneObject& object = SceneObject::Create(kReflectionCameraName);
    object.SetHideFlags(kHideAndDontSave);
    Camera& reflection = object.AddComponent<Camera>();
    auto& data = object.AddComponent<CameraPipelineData>();
    // Read only when the camera is created; a later change to `shadows` waits until the camera is
    // made anew.
    data.SetRenderShadows(settings.shadows);
    data.SetRequiresDepthTexture(false);
    data.SetRequiresOpaqueTexture(false);
    object.GetTransform().SetPosition(GetTransform().Position());
    object.GetTransform().SetRotation(GetTransform().Rotation());
    reflection.SetAllowMSAA(camera.AllowMSAA());
    reflection.SetAllowHDR(camera.AllowHDR());
    reflection.SetDepth(-10);
    // Kept disabled so that the pipeline doesn't draw it on its own; the handler renders it
    // explicitly.
    reflection.SetEnabled(false);
    m_ReflectionCamera = &reflection;
}

void SimplePlanarReflections::UpdateReflectionCamera(Camera& camera) {
    if (!m_ReflectionCamera) CreateReflectionCamera(camera);
    Camera& reflection = *m_ReflectionCamera.Get();

    Vector3 pos{0, 0, 0};
    Vector3 normal{0, 1, 0};
    if (const SceneObject* plane = target.Get()) {
        // The offset goes along world up, not along the plane's normal, and applies only when
        // there is a target.
        pos = plane->GetTransform().Position() + Vector3{0, planarOffset, 0};
        normal = plane->GetTransform().Up();
    }

    // The copy comes first, because it would overwrite the mirror's own settings made below.
    reflection.CopyFrom(camera);
    SetType(reflection, CameraType::Game);
    reflection.SetUseOcclusionCulling(false);

    // The clip offset lifts the mirror plane along the normal. With pos.y = 2, an upward normal
    // and an offset of 0.07, d is -2.07 and the mirror lies at y = 2.07.
    const float d = -Vector3::Dot(normal, pos) - settings.clipPlaneOffset;
    const Matrix4x4 mirror = ReflectionMath::CalculateReflectionMatrix(Vector4{normal.x, normal.y, normal.z, d});

    const Transform& mainPlacement = camera.GetTransform();
    const Vector3 forward = mainPlacement.Forward();
    Transform& placement = reflection.GetTransform();
    // Flipping only y mirrors the view direction for a horizontal plane; a tilted target would
    // need the full reflection here.
    placement.SetRotation(Quaternion::LookRotation(Vector3{forward.x, -forward.y, forward.z}));
    // The mirror applies first: a world point is reflected and then seen through the main camera's
    // view.
    reflection.SetWorldToCameraMatrix(camera.WorldToCameraMatrix() * mirror);

    // Needs the mirrored view matrix set just above. The point drops by 0.1 and rises again by the
    // clip offset, so a plane at y = 2 clips at 2 - 0.1 + 0.07 = 1.97, and geometry touching the
    // surface is not cut off.
    const Vector4 clipPlane = ReflectionMath::CameraSpacePlane(reflection.WorldToCameraMatrix(),
                                                               pos - Vector3{0, 0.1f, 0}, normal, 1.0f,
                                                               settings.clipPlaneOffset);
    // Starts from the main camera's projection each time, so the oblique change doesn't build up
    // over frames.
    reflection.SetProjectionMatrix(ReflectionMath::CalculateObliqueMatrix(camera.ProjectionMatrix(), clipPlane));
    reflection.SetCullingMask(settings.reflectLayers);
    const Vector3 cameraPosition = mainPlacement.Position();
    // A camera at y = 5 over a plane at y = 2 is placed at 2 * 2 - 5 = -1.
    placement.SetPosition({cameraPosition.x, 2 * pos.y - cameraPosition.y, cameraPosition.z});
}

std::shared_ptr<Material> CommonUtil::GetShaderMaterial(std::shared_ptr<const Shader> shader,
                                                        std::string_view defaultShaderName,
                                                        std::shared_ptr<const Shader>& usedShader) {
    if (!shader) shader = Shader::Find(defaultShaderName);
    if (!shader) {
        usedShader = nullptr;
        return nullptr;
    }
    // Must come before the move below, which empties `shader`.
    usedShader = shader;
    return std::make_shared<Material>(std::move(shader));
}

}  // namespace CV::Rendering
