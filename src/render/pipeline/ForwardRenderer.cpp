/*
 * Decides per camera whether it may draw straight into the final target, and sets the renderer up
 * for that. SetupOptimizedUI asks IsOptimizeUI first and leaves the renderer untouched on a no, so
 * it can be run for every camera.
 */
#include "render/pipeline/ForwardRenderer.h"

#include "platform/engine/object/SceneObject.h"

#include <algorithm>

namespace RenderPipelineExtensions {

using namespace Engine::Rendering;

bool ForwardRenderer::IsOptimizeUI(const CameraData& cameraData) {
    if (IsNoOptimize || IsUIBlur || IsCustomPost) return false;
    if (GraphicsDevice::DisplayNeedsSRGBConversion()) return false;
    if (cameraData.cameraType == CameraType::SceneView) return false;
    // Scene-view cameras are already out, so overlay and other non-game cameras qualify here; only
    // a base game camera goes on to the stack test.
    if (cameraData.renderType == CameraRenderType::Overlay || cameraData.cameraType != CameraType::Game) return true;
    // An empty stack, or one holding only null, disabled or inactive cameras, gives false.
    return std::any_of(cameraData.cameraStack.begin(), cameraData.cameraStack.end(), [](const auto& ref) {
        const Engine::Camera* camera = ref.Get();
        return camera && camera->Enabled() && camera->GetSceneObject().ActiveInHierarchy();
    });
}

void ForwardRenderer::SetupOptimizedUI(ScriptableRenderer& renderer, RenderingData& renderingData) {
    const CameraData& camera = renderingData.cameraData;
    if (!IsOptimizeUI(camera)) return;
    renderer.ConfigureCameraTarget(RenderTargetIdentifier::CameraTarget(), RenderTargetIdentifier::CameraTarget());
    if (camera.tag != "MainCamera") renderer.SetOpaqueExtraClear(ClearDepth | ClearStencil, Engine::Color{0, 0, 0, 1});
    if (!camera.postProcessEnabled && camera.renderType == CameraRenderType::Base && camera.cameraType == CameraType::Game)
        renderer.EnqueueFinalBlit();
    renderer.SuppressFinalBlit();
}

}  // namespace RenderPipelineExtensions
