#include "render/pipeline/RegisterPipelineTypes.h"

#include "platform/render/PipelineHooks.h"
#include "platform/render/RenderingTypes.h"
#include "platform/render/Volume.h"
#include "render/pipeline/BloomChain.h"
#include "render/pipeline/ForwardRenderer.h"
#include "render/pipeline/ScreenEffect.h"
#include "render/pipeline/ShadowUtils.h"

namespace RenderPipelineExtensions {

using namespace Engine::Rendering;

void RegisterPipelineTypes() {
    RegisterRenderingTypes();
    VolumeManager::RegisterComponentType<ScreenEffect>();
    PipelineHooks::SetSliceScissor([](const ShadowSlice& slice) -> std::optional<Engine::Rect> {
        return ShadowUtils::ShadowSliceScissor(static_cast<float>(slice.offsetX), static_cast<float>(slice.offsetY),
                                               static_cast<float>(slice.resolution));
    });
    PipelineHooks::SetBloomPlanner(&BloomChain::PlanFor);
    PipelineHooks::SetFinalPostMaterial(&ScreenEffect::PrepareMaterial);
    PipelineHooks::SetRendererSetup(&ForwardRenderer::SetupOptimizedUI);
}

}  // namespace RenderPipelineExtensions
