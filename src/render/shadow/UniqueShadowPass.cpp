/*
 * Draws depth for the registered shadow cameras, one after another, into each camera's own target
 * texture. The feature queues the pass only while UniqueShadowBehaviour lists a camera, and the
 * pass walks that same static list. The loop replaces the current camera and the context's camera
 * properties, so both are put back at the end for whatever renders next.
 */
#include "render/shadow/UniqueShadowPass.h"

#include "platform/engine/object/SceneObject.h"
#include "platform/render/CameraData.h"
#include "platform/render/ScriptableRenderer.h"
#include "render/shadow/UniqueShadowBehaviour.h"

using namespace Engine::Rendering;

namespace {

// Gives a pooled buffer back however the pass leaves.
struct PooledBuffer {
    CommandBuffer* buffer;
    ~PooledBuffer() { CommandBufferPool::Release(buffer); }
};

bool IsPreview(const Engine::Camera& camera) {
    const auto* settings = camera.GetComponent<CameraPipelineData>();
    // A camera without pipeline data does not count as a preview, so instancing stays on for it.
    return settings && settings->Type() == CameraType::Preview;
}

}  // namespace

UniqueShadowPass::UniqueShadowPass() { renderPassEvent = AfterRenderingShadows; }

void UniqueShadowPass::Execute(ScriptableRenderContext& context, const RenderingData& renderingData) {
    Engine::Camera* current = Engine::Camera::Current();
    // A copy: a destroyed camera may leave the list while we walk it.
    const std::vector<Engine::WeakRef<Engine::Camera>> shadowCameras = UniqueShadowBehaviour::Cameras();
    for (const auto& ref : shadowCameras) {
        Engine::Camera* camera = ref.Get();
        if (!camera) continue;
        Engine::Camera::SetCurrent(camera);
        context.SetupCameraProperties(*camera);
        if (!ScriptableRenderContext::TryGetCullingParameters(*camera)) continue;
        PooledBuffer pooled{CommandBufferPool::Get("Unique Shadow Pass")};
        CommandBuffer* cmd = pooled.buffer;
        {
            ProfilingScope scope(cmd, m_ProfilingSampler);
            cmd->SetRenderTarget(RenderTargetIdentifier(camera->TargetTexture()));
            cmd->ClearRenderTarget(ClearDepth, Engine::Color{0, 0, 0, 1});
            // The target and the depth clear are submitted before DrawRenderers so that they take
            // effect ahead of the draws. The buffer is then emptied, or the submission after the
            // scope would clear the depth just drawn.
            context.ExecuteCommandBuffer(*cmd);
            cmd->Clear();
            const CullingResults culling = ScriptableRenderContext::Cull(*camera);
            DrawingSettings drawing;
            drawing.shaderTags = m_ShaderTagIdList;
            drawing.sorting = SortingCriteria::CommonOpaque;
            drawing.enableDynamicBatching = true;
            drawing.enableInstancing = !IsPreview(*camera);
            FilteringSettings filtering;
            filtering.renderQueueRange = RenderQueueRange::all();
            filtering.layerMask = camera->CullingMask();
            context.DrawRenderers(culling, drawing, filtering);
        }
        // The profiling scope has closed by now, so whatever it recorded on closing goes out here.
        context.ExecuteCommandBuffer(*cmd);
    }
    if (Engine::Camera* frameCamera = renderingData.cameraData.camera)
        context.SetupCameraProperties(*frameCamera, GraphicsDevice::StereoEnabled());
    // Reached also when cameras were skipped, since a camera that fails the culling test has
    // already been made current.
    Engine::Camera::SetCurrent(current);
}

void UniqueShadowFeature::Create() { m_Pass = std::make_unique<UniqueShadowPass>(); }

void UniqueShadowFeature::AddRenderPasses(ScriptableRenderer& renderer, RenderingData&) {
    if (m_Pass && !UniqueShadowBehaviour::Cameras().empty()) renderer.EnqueuePass(m_Pass.get());
}
