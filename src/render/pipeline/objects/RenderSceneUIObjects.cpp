/*
 * Turns the feature's settings into a single render pass and queues it. Create has to run before
 * AddRenderPasses, since it builds the pass; the renderer then gets a raw pointer while the
 * feature keeps ownership. SetupRenderPasses hands over the targets that the pass binds later, in
 * its own OnCameraSetup.
 */
#include "render/pipeline/objects/RenderSceneUIObjects.h"

#include "platform/render/ScriptableRenderer.h"

namespace Corvel::SceneRenderer {

using namespace Engine::Rendering;
using RenderPipelineExtensions::RaisedEvent;

void RenderSceneUIObjects::Create() {
    // Written back so that the constructor and ApplyObjectSettings see the same event; raising is
    // a maximum, so running Create again changes nothing.
    settings.Event = RaisedEvent(settings.Event);
    const FilterSettings& filter = settings.filterSettings;
    renderObjectsPass = std::make_unique<RenderPipelineExtensions::RenderSceneUIObjectsPass>(
        settings.passTag, settings.Event, filter.PassNames, filter.RenderQueueType, filter.LayerMask,
        settings.cameraSettings);
    RenderPipelineExtensions::ApplyObjectSettings(*renderObjectsPass, settings);
    renderObjectsPass->SetClearState(settings.clearDepth, settings.clearStencil);
}

void RenderSceneUIObjects::AddRenderPasses(ScriptableRenderer& renderer, RenderingData&) {
    renderer.EnqueuePass(renderObjectsPass.get());
}

void RenderSceneUIObjects::SetupRenderPasses(ScriptableRenderer& renderer, const RenderingData&) {
    if (renderObjectsPass) renderObjectsPass->SetRendererTargets(renderer.cameraColorTarget(), renderer.cameraDepthTarget());
}

}  // namespace Corvel::SceneRenderer
