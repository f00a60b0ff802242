/*
 * Renders the fog mask for one camera in two steps. OnCameraSetup prepares a square colour target
 * and publishes it to shaders; Execute then draws the camera's cull results through MaskView and
 * an orthographic projection, and puts the camera's matrices back. The region and start height are
 * statics, so every instance of the pass draws with the values last written.
 */
#include "render/pipeline/fog/RenderMiniHeightFogMaskPass.h"

#include "platform/engine/services/display/QualitySettings.h"
#include "platform/render/ShaderGlobals.h"

namespace RenderPipelineExtensions {

using namespace Engine::Rendering;

namespace {

const int kMaskTexture = ShaderProperty::ToId("_MiniFogMaskTexture");
const int kMainCameraPos = ShaderProperty::ToId("_MainCameraPos");

}  // namespace

// Row 1 takes world z and row 2 gives world y - h, so points below h get a negative view z. With a
// start height of 0, h is 30 and a point at y = 5 lands at view z -25, which is depth 25.
Engine::Matrix4x4 RenderMiniHeightFogMaskPass::MaskView(float fogStartHeight) {
    const float h = fogStartHeight + 30;
    Engine::Matrix4x4 view;
    view(1, 1) = 0;
    view(1, 2) = 1;
    view(2, 1) = 1;
    view(2, 2) = 0;
    view(2, 3) = -h;
    return view;
}

void RenderMiniHeightFogMaskPass::OnCameraSetup(CommandBuffer&, const RenderingData& data) {
    Engine::RenderTextureDescriptor descriptor = data.cameraData.cameraTargetDescriptor;
    descriptor.depthBufferBits = 0;
    // Quality levels up to 2 halve the side, so the default 512 becomes 256.
    const int size = Engine::QualitySettings::GetQualityLevel() <= 2 ? rtSize / 2 : rtSize;
    descriptor.width = size;
    descriptor.height = size;
    descriptor.colorFormat = Engine::RenderTextureFormat::ARGB32;
    descriptor.sRGB = false;
    descriptor.useMipMap = false;
    PrepareTarget(descriptor, Engine::Color{0, 0, 0, 0});
    ShaderGlobals::SetTexture(kMaskTexture, m_RenderTarget->nameID());
}

void RenderMiniHeightFogMaskPass::Execute(ScriptableRenderContext& context, const RenderingData& data) {
    // A region without width or depth has no projection; the mask stays clear.
    if (s_minPos.x == s_maxPos.x || s_minPos.y == s_maxPos.y) return;
    const CameraData& camera = data.cameraData;
    const SortingCriteria sorting = Sorting(camera);
    CommandBuffer* cmd = CommandBufferPool::Get(m_ProfilerTag);
    {
        ProfilingScope scope(cmd, m_ProfilingSampler);
        // Near 10 and far 50, seen from 30 above the fog start, keep geometry from 20 above that
        // height down to 20 below it.
        const Engine::Matrix4x4 projection = GraphicsDevice::GPUProjectionMatrix(
            OrthographicMatrix(s_minPos.x, s_maxPos.x, s_minPos.y, s_maxPos.y, 10, 50),
            camera.IsCameraProjectionMatrixFlipped());
        cmd->SetViewProjectionMatrices(MaskView(s_fogStartHeight), projection);
        const Engine::Vector3& position = camera.worldSpaceCameraPos;
        cmd->SetGlobalVector(kMainCameraPos, Engine::Vector4{position.x, position.y, position.z, 0});
        // The matrices must reach the context before the draws below. Clear keeps them from being
        // replayed by the last execute.
        context.ExecuteCommandBuffer(*cmd);
        cmd->Clear();

        for (const ShaderTagId& tag : m_ShaderTagIdList) {
            // One tag per draw call finishes all objects of a tag before the next tag starts;
            // sorting applies only within a tag.
            m_ShaderTagIdListCmd.assign(1, tag);
            DrawingSettings drawing;
            drawing.shaderTags = m_ShaderTagIdListCmd;
            drawing.sorting = sorting;
            drawing.overrideMaterial = overrideMaterial;
            drawing.overrideMaterialPassIndex = overrideMaterialPassIndex;
            drawing.overrideShader = overrideShader;
            drawing.overrideShaderPassIndex = overrideShaderPassIndex;
            context.DrawRenderers(data.cullResults, drawing, m_FilteringSettings, &m_RenderStateBlock);
        }
        if (!GraphicsDevice::StereoEnabled())
            cmd->SetViewProjectionMatrices(camera.GetViewMatrix(), camera.GetGPUProjectionMatrix());
    }
    // Runs after the block has closed, so the buffer also holds the end of the profiling scope and
    // the restored matrices.
    context.ExecuteCommandBuffer(*cmd);
    CommandBufferPool::Release(cmd);
}

}  // namespace RenderPipelineExtensions
