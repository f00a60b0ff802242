/*
 * Draws filtered objects with a view shifted by an anchor transform. ObjNearCamera finds the
 * feature on the default renderer and writes its own transform into the feature's settings;
 * AddRenderPasses forwards that anchor to the pass, and Execute reads its local position. The
 * anchor is held weakly along the way, and without one the pass draws nothing.
 */
#include "render/pipeline/objects/RenderObjNearCamera.h"

#include "platform/engine/object/Camera.h"
#include "platform/engine/services/Console.h"
#include "platform/render/RenderPipeline.h"
#include "platform/render/ScriptableRenderContext.h"
#include "platform/render/ScriptableRenderer.h"
#include "render/scene/CRScene.h"

namespace Corvel::SceneRenderer {

using namespace Engine::Rendering;
using namespace RenderPipelineExtensions;

RenderObjNearCameraPass::RenderObjNearCameraPass(const std::string& profilerTag, int event,
                                                 const std::vector<std::string>& shaderTags,
                                                 ::RenderPipelineExtensions::RenderQueueType queueType, int layerMask)
    : RenderObjectsPassBase(profilerTag, event, MakeTagList(shaderTags), queueType, layerMask),
      m_ProfilerTag(profilerTag) {}

// Stereo rendering and a pixel rect without height both leave the matrices alone; the objects are
// then still drawn, with the camera's own view and projection.
void RenderObjNearCameraPass::Execute(ScriptableRenderContext& context, const RenderingData& data) {
    const Engine::Transform* anchor = objNearCamera.Get();
    if (!anchor) return;
    const CameraData& camera = data.cameraData;
    const DrawingSettings drawing = Drawing(camera);
    PooledCommands cmd(context, m_ProfilerTag);
    bool overridden = false;
    Engine::Matrix4x4 projection;
    if (camera.isStereoEnabled) {
        Engine::Console::LogWarning(kStereoOverrideWarning);
    } else if (OverrideProjection(camera, camera.camera->FieldOfView(), kNearPlane, camera.camera->FarClipPlane(),
                                  projection)) {
        Engine::Matrix4x4 view = camera.GetViewMatrix();
        const Engine::Vector3& local = anchor->LocalPosition();
        // Adding to the last column moves points in view space, after the camera's rotation. A
        // local position of (0, 0, 0.3) turns a view z of -2 into -1.7.
        view(0, 3) += local.x;
        view(1, 3) += local.y;
        view(2, 3) += local.z;
        cmd->SetViewProjectionMatrices(view, projection);
        overridden = true;
    }
    // Puts the matrices into the context ahead of the draw, which goes to the context directly.
    cmd.Flush();
    context.DrawRenderers(data.cullResults, drawing, m_FilteringSettings, &m_RenderStateBlock);
    // Later passes must see the camera's own matrices again.
    if (overridden) SetCameraMatrices(*cmd.get(), camera);
}

void RenderObjNearCamera::Create() {
    // Stored back, so the settings and the pass hold the same event.
    settings.Event = RaisedEvent(settings.Event);
    const FilterSettings& filter = settings.filterSettings;
    renderObjectsPass = std::make_unique<RenderObjNearCameraPass>(settings.passTag, settings.Event, filter.PassNames,
                                                                  filter.RenderQueueType, filter.LayerMask);
    // The constructor takes only the tag, event and filter; material, shader, depth and stencil
    // overrides are applied afterwards.
    ApplyObjectSettings(*renderObjectsPass, settings);
}

void RenderObjNearCamera::AddRenderPasses(ScriptableRenderer& renderer, RenderingData&) {
    // Copied on every enqueue, so a new anchor works without another Create.
    renderObjectsPass->objNearCamera = settings.objNearCamera;
    renderer.EnqueuePass(renderObjectsPass.get());
}

void ObjNearCamera::OnEnable() {
    // Cleared first, so each early return below leaves the component without a feature and Update
    // idle.
    myFeature.reset();
    if (!RenderPipeline::ActiveAsset()) {
        Engine::Console::LogWarning("The current render pipeline asset is unavailable.");
        return;
    }
    ScriptableRenderer* renderer = RenderPipeline::DefaultRenderer();
    if (!renderer) {
        Engine::Console::LogWarning("The render pipeline asset's renderer is unavailable.");
        return;
    }
    const auto feature = renderer->FindFeature<RenderObjNearCamera>();
    if (!feature) return;
    myFeature = feature;
    Engine::Console::Log("Found my custom render feature!");
    feature->settings.objNearCamera = &GetTransform();
}

// Does nothing once the feature has expired or while there is no scene camera. The lookup itself
// happens only in OnEnable.
void ObjNearCamera::Update() {
    const Engine::Camera* sceneCamera = CRScene::SceneCamera();
    const auto feature = myFeature.lock();
    if (!feature || !sceneCamera) return;
    feature->settings.objNearCamera = &GetTransform();
    // Relative to the parent: a near plane of 0.3 gives (0, 0, 0.3), the same offset that the pass
    // adds to its view.
    GetTransform().SetLocalPosition({0, 0, sceneCamera->NearClipPlane()});
}

}  // namespace Corvel::SceneRenderer
