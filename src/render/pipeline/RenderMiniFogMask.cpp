/*
 * Builds the fog mask pass from the settings in Create and queues that instance for each camera,
 * so Create must come before AddRenderPasses.
 */
#include "render/pipeline/RenderMiniFogMask.h"

#include "platform/render/ScriptableRenderer.h"

namespace RenderPipelineExtensions {

void RenderMiniFogMask::Create() {
    settings.Event = RaisedEvent(settings.Event);
    const FilterSettings& filter = settings.filterSettings;
    // The assignment frees the pass of an earlier Create, whose destructor releases its mask
    // texture.
    renderObjectsPass = std::make_unique<RenderMiniFogMaskPass>(settings.passTag, settings.Event, filter.PassNames,
                                                                filter.RenderQueueType, filter.LayerMask);
}

void RenderMiniFogMask::AddRenderPasses(Engine::Rendering::ScriptableRenderer& renderer,
                                        Engine::Rendering::RenderingData&) {
    renderer.EnqueuePass(renderObjectsPass.get());
}

void RenderMiniFogMask::Dispose() {
    // Only the texture goes; the pass stays and allocates again at its next camera set-up.
    if (renderObjectsPass) renderObjectsPass->Dispose();
}

}  // namespace RenderPipelineExtensions
