/*
 * Makes the height-fog mask pass in Create and queues the same instance for each camera until
 * Create replaces it.
 */
#include "render/pipeline/RenderMiniHeightFogMask.h"

#include "platform/render/ScriptableRenderer.h"

namespace RenderPipelineExtensions {

void RenderMiniHeightFogMask::Create() {
    // Written back, so creating again starts from the raised event and not the authored one.
    settings.Event = RaisedEvent(settings.Event);
    const FilterSettings& filter = settings.filterSettings;
    renderObjectsPass = std::make_unique<RenderMiniHeightFogMaskPass>(settings.passTag, settings.Event, filter.PassNames,
                                                                      filter.RenderQueueType, filter.LayerMask);
}

void RenderMiniHeightFogMask::AddRenderPasses(Engine::Rendering::ScriptableRenderer& renderer,
                                              Engine::Rendering::RenderingData&) {
    renderer.EnqueuePass(renderObjectsPass.get());
}

void RenderMiniHeightFogMask::Dispose() {
    // The test allows a call before Create, when there is no pass yet.
    if (renderObjectsPass) renderObjectsPass->Dispose();
}

}  // namespace RenderPipelineExtensions
