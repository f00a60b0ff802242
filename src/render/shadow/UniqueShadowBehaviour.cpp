/*
 * Gives one object its own shadow map, drawn by a hidden camera that follows the light. Start
 * creates the camera and collects the renderers and materials; each Update then measures the
 * casters, fits the camera around them and hands matrix and texture to the receiving materials, or
 * switches their keyword off when the target is out of range. The static camera list is shared by
 * all instances: enabling adds a camera and disabling removes it. The camera outlives a disable
 * and goes only with the behaviour, while the texture is released and allocated again.
 */
#include "render/shadow/UniqueShadowBehaviour.h"

#include "platform/engine/Engine.h"
#include "platform/engine/object/SceneObject.h"
#include "platform/engine/object/Transform.h"
#include "platform/render/CameraData.h"
#include "platform/render/RenderSettings.h"
#include "render/shadow/ShadowMath.h"

#include <algorithm>
#include <limits>

using namespace Engine;
using Engine::Rendering::GeometryUtility;

namespace {

// Not saved, not editable, not unloaded; still listed in the hierarchy.
constexpr int kShadowCameraHideFlags = 60;

void PruneDead() {
    auto& list = UniqueShadowBehaviour::cameras;
    list.erase(std::remove_if(list.begin(), list.end(), [](const WeakRef<Camera>& c) { return !c; }), list.end());
}

}  // namespace

// A camera already in the list is not added twice, so OnEnable and OnValidate may both call this.
// Null only prunes.
void UniqueShadowBehaviour::AddShadowCamera(Camera* camera) {
    PruneDead();
    if (!camera) return;
    const WeakRef<Camera> ref(camera);
    if (std::find(cameras.begin(), cameras.end(), ref) == cameras.end()) cameras.push_back(ref);
}

void UniqueShadowBehaviour::RemoveShadowCamera(Camera* camera) {
    const WeakRef<Camera> ref(camera);
    cameras.erase(std::remove(cameras.begin(), cameras.end(), ref), cameras.end());
    PruneDead();
}

// Returns the live list, so adding or removing a camera while looping over it invalidates the
// loop.
const std::vector<WeakRef<Camera>>& UniqueShadowBehaviour::Cameras() {
    PruneDead();
    return cameras;
}

void UniqueShadowBehaviour::RemoveAllCamara() { cameras.clear(); }

// The light is looked up once and kept while it lives, so a later change of lightSource or of the
// sun has no effect until then. A light with shadows off stays cached but is reported as null, and
// is used again once its shadows are on.
Light* UniqueShadowBehaviour::light() {
    if (!m_Light) m_Light = lightSource ? lightSource.Get() : Rendering::RenderSettings::Sun();
    Light* found = m_Light.Get();
    return found && found->Shadows() != LightShadows::None ? found : nullptr;
}

Vector3 UniqueShadowBehaviour::targetPosition() const {
    const Transform* t = target.Get();
    if (!t) return GetTransform().Position();
    return t->Position() + t->Right() * offset.x + t->Up() * offset.y + t->Forward() * offset.z;
}

void UniqueShadowBehaviour::Start() {
    Initialise();
    EnableStep();
}

// The first enable comes before Start, when there is no camera yet, and is skipped; Start does
// that step itself. Later enables run it here.
void UniqueShadowBehaviour::OnEnable() {
    if (m_Camera) EnableStep();
}

void UniqueShadowBehaviour::Initialise() {
    SceneObject& object = SceneObject::Create("__Unique Camera__");
    object.SetHideFlags(kShadowCameraHideFlags);
    Camera& shadowCamera = object.AddComponent<Camera>();
    shadowCamera.SetClearFlags(CameraClearFlags::Depth);
    shadowCamera.SetUseOcclusionCulling(false);
    shadowCamera.SetCullingMask(inclusionMask);
    shadowCamera.SetOrthographic(true);
    shadowCamera.SetDepth(-100);
    shadowCamera.SetAspect(1);
    // Rendered by the shadow feature only.
    shadowCamera.SetEnabled(false);
    m_Camera = &shadowCamera;

    // Must be settled before AllocateTexture, which copies it into the descriptor.
    m_ShadowmapFormat = RenderTexture::SupportsFormat(RenderTextureFormat::Shadowmap) ? RenderTextureFormat::Shadowmap
                                                                                       : RenderTextureFormat::Depth;
    m_MaterialInstances.clear();
    m_Renderers.clear();
    // Every renderer is kept as a possible caster, but only those that receive shadows contribute
    // materials. This runs once, from Start, so renderers or materials added later are not picked
    // up. A material found on two renderers is listed twice and simply set twice.
    for (Renderer* renderer : GetSceneObject().GetComponentsInChildren<Renderer>(true)) {
        m_Renderers.emplace_back(renderer);
        if (!renderer->ReceiveShadows()) continue;
        for (const auto& material : renderer->Materials()) {
            if (material) m_MaterialInstances.push_back(material);
        }
    }
    DefaultTarget();
    FocusStep();
}

void UniqueShadowBehaviour::EnableStep() {
    AddShadowCamera(m_Camera.Get());
    AllocateTexture();
    DefaultTarget();
    FocusStep();
}

void UniqueShadowBehaviour::AllocateTexture() {
    // An existing texture is kept, so a changed shadowSize counts only after ReleaseTexture. The
    // size is clamped: 8 becomes 16.
    if (!m_UniqueShadowTexture) {
        RenderTextureDescriptor descriptor;
        descriptor.width = descriptor.height = std::clamp(shadowSize, 16, RenderTexture::MaxTextureSize());
        descriptor.depthBufferBits = 16;
        descriptor.colorFormat = m_ShadowmapFormat;
        m_UniqueShadowTexture = RenderTexture::GetTemporary(descriptor, FilterMode::Bilinear);
        m_UniqueShadowTexture->SetWrapMode(TextureWrapMode::Clamp);
    }
    if (Camera* shadowCamera = m_Camera.Get()) shadowCamera->SetTargetTexture(m_UniqueShadowTexture);
}

void UniqueShadowBehaviour::ReleaseTexture() {
    // Detached first, so the camera no longer points at a texture that has gone back to the pool.
    if (Camera* shadowCamera = m_Camera.Get()) shadowCamera->SetTargetTexture(nullptr);
    if (m_UniqueShadowTexture) RenderTexture::ReleaseTemporary(m_UniqueShadowTexture);
    m_UniqueShadowTexture.reset();
}

void UniqueShadowBehaviour::DefaultTarget() {
    if (!target) target = &GetTransform();
}

void UniqueShadowBehaviour::FocusStep() {
    if (Camera* shadowCamera = m_Camera.Get()) shadowCamera->SetCullingMask(inclusionMask);
    bool first = true;
    for (const auto& ref : m_Renderers) {
        const Renderer* renderer = ref.Get();
        if (!renderer || !renderer->ShadowCasting()) continue;
        // The first caster replaces last frame's box instead of joining it; otherwise the box
        // could only grow as the object moves. With no caster the previous box stays.
        if (first) {
            m_Bounds = renderer->Bounds();
            first = false;
        } else {
            m_Bounds.Encapsulate(renderer->Bounds());
        }
    }
    const Transform* t = target.Get();
    offset = m_Bounds.center - (t ? t->Position() : GetTransform().Position());
    // Half-extents of (1, 2, 2) have length 3, so a boundScale of 1.5 gives a radius of 4.5.
    radius = boundScale * std::max(m_Bounds.extents.Magnitude(), std::numeric_limits<float>::denorm_min());
    m_ShadowSpaceMatrix = ShadowMath::ShadowSpaceMatrix(depthBias, Rendering::GraphicsDevice::ReversedZ());
}

// Needs m_Bounds and m_ShadowSpaceMatrix from FocusStep, so that must run first.
void UniqueShadowBehaviour::FitCamera(const Light& followed) {
    Camera* shadowCamera = m_Camera.Get();
    if (!shadowCamera) return;
    const ShadowMath::OrthoFit fit =
        ShadowMath::FitOrthoToBounds(m_Bounds, followed.WorldToLocalMatrix(), boundScale, yOffset);
    shadowCamera->SetOrthographicSize(fit.orthographicSize);
    shadowCamera->SetNearClipPlane(fit.nearPlane);
    shadowCamera->SetFarClipPlane(fit.farPlane);
    shadowCamera->SetProjectionMatrix(fit.projection);
    Transform& placement = shadowCamera->GetTransform();
    placement.SetPosition(followed.LocalToWorldMatrix().MultiplyPoint(fit.lightLocalPosition));
    placement.SetRotation(followed.GetTransform().Rotation());
    // Comes after the placement because the view matrix depends on the camera's position and
    // rotation.
    m_ShadowMatrix = ShadowMath::ShadowMatrix(m_ShadowSpaceMatrix, shadowCamera->ProjectionMatrix(),
                                              shadowCamera->WorldToCameraMatrix(),
                                              Rendering::GraphicsDevice::ReversedZ());
}

// Both tests use the shadow camera, not the viewing one, so FitCamera must have placed it already.
// A target at exactly cullingDistance counts as out of range, and so does a NaN distance.
bool UniqueShadowBehaviour::IsVisible() {
    const Camera* shadowCamera = m_Camera.Get();
    if (!target || !shadowCamera) return false;
    planesCache = GeometryUtility::CalculateFrustumPlanes(*shadowCamera);
    const Vector3 position = targetPosition();
    if (!(Vector3::Distance(position, shadowCamera->GetTransform().Position()) < cullingDistance)) return false;
    return GeometryUtility::TestPlanesAABB(*planesCache, Bounds{position, Vector3{radius, radius, radius}});
}

void UniqueShadowBehaviour::Update() {
    const Light* followed = light();
    if (!followed) return;
    FocusStep();
    FitCamera(*followed);
    if (IsVisible()) {
        for (const auto& material : m_MaterialInstances) {
            material->EnableKeyword(kKeyword);
            material->SetMatrix("_UniqueShadowMatrix", m_ShadowMatrix);
            material->SetRenderTexture("_UniqueShadowTexture", m_UniqueShadowTexture);
        }
    } else {
        for (const auto& material : m_MaterialInstances) material->DisableKeyword(kKeyword);
    }
}

void UniqueShadowBehaviour::OnDisable() {
    // Without a camera Start has not run, so there is nothing to undo.
    if (!m_Camera) return;
    ReleaseTexture();
    for (const auto& material : m_MaterialInstances) material->DisableKeyword(kKeyword);
    RemoveShadowCamera(m_Camera.Get());
    planesCache.reset();
}

void UniqueShadowBehaviour::OnDestroy() {
    if (Camera* shadowCamera = m_Camera.Get()) {
        RemoveShadowCamera(shadowCamera);
        // The camera lives on a scene object of its own, so it has to be destroyed explicitly.
        Engine::Destroy(&shadowCamera->GetSceneObject());
    }
    m_Camera = nullptr;
    aabbBoundsList.clear();
    m_MaterialInstances.clear();
}

void UniqueShadowBehaviour::OnValidate() {
    if (!m_Camera) return;
    AddShadowCamera(m_Camera.Get());
    // Released before allocating so that an edited shadowSize takes effect.
    ReleaseTexture();
    AllocateTexture();
    DefaultTarget();
    FocusStep();
}
