/*
 * Connects the pipeline additions to the engine, first by registering types and then by installing
 * callbacks. The callbacks capture nothing and go through static functions, so they hold no object
 * that could expire.
 */
#include "render/pipeline/RegisterPipelineTypes.h"

#include "platform/render/PipelineHooks.h"
#include "platform/render/RenderingTypes.h"
#include "platform/render/Volume.h"
#include "framework/base/Type.h"
#include "render/pipeline/post/BloomChain.h"
#include "render/pipeline/DepthNormalsFeature.h"
#include "render/pipeline/post/HKFXAA.h"
#include "render/pipeline/objects/RenderObjNearCamera.h"
#include "render/pipeline/ForwardRenderer.h"
#include "render/pipeline/post/ScreenEffect.h"
#include "render/pipeline/ShadowUtils.h"

#include <mutex>

namespace RenderPipelineExtensions {

using namespace Engine::Rendering;

void RegisterPipelineTypes() {
    RegisterRenderingTypes();
    VolumeManager::RegisterComponentType<ScreenEffect>();
    VolumeManager::RegisterComponentType<HKFXAA>();
    static std::once_flag once;
    // Limits the two behaviour registrations to one run, even when threads call together;
    // everything outside is done again on each call.
    std::call_once(once, [] {
        Framework::RegisterType<Corvel::SceneRenderer::ObjNearCamera, Engine::Behaviour>(
            "Corvel.SceneRenderer.ObjNearCamera");
        Framework::RegisterType<DrawNormals, Engine::Behaviour>("DrawNormals");
    });
    // Always returns a rectangle. The fractions are read from ShadowUtils when the hook runs, so
    // later changes to them count.
    PipelineHooks::SetSliceScissor([](const ShadowSlice& slice) -> std::optional<Engine::Rect> {
        return ShadowUtils::ShadowSliceScissor(static_cast<float>(slice.offsetX), static_cast<float>(slice.offsetY),
                                               static_cast<float>(slice.resolution));
    });
    PipelineHooks::SetBloomPlanner(&BloomChain::PlanFor);
    // Both effects prepare the same material in this order, so a property set by both would keep
    // the value from HKFXAA.
    PipelineHooks::SetFinalPostMaterial([](Engine::Material& material, const RenderingData& data) {
        ScreenEffect::PrepareMaterial(material, data);
        HKFXAA::PrepareMaterial(material, data);
    });
    PipelineHooks::SetRendererSetup(&ForwardRenderer::SetupOptimizedUI);
}

}  // namespace RenderPipelineExtensions
