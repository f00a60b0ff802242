/*
 * Renders the fog mask in two steps on the base class's texture: OnCameraSetup sizes it to the
 * camera and publishes it globally, then Execute draws the filtered objects into it.
 */
#include "render/pipeline/fog/RenderMiniFogMaskPass.h"

#include "platform/render/ShaderGlobals.h"

namespace RenderPipelineExtensions {

using namespace Engine::Rendering;

namespace {

const int kMaskTexture = ShaderProperty::ToId("_MiniFogMaskTexture");

}  // namespace

void RenderMiniFogMaskPass::OnCameraSetup(CommandBuffer& cmd, const RenderingData& data) {
    Engine::RenderTextureDescriptor descriptor = data.cameraData.cameraTargetDescriptor;
    descriptor.depthBufferBits = 0;
    descriptor.colorFormat = Engine::RenderTextureFormat::ARGB32;
    descriptor.sRGB = true;
    // Has to precede SetGlobalTexture, which needs the handle allocated here.
    PrepareTarget(descriptor, Engine::Color{0, 0, 0, 1});
    cmd.SetGlobalTexture(kMaskTexture, m_RenderTarget->nameID());
}

void RenderMiniFogMaskPass::Execute(ScriptableRenderContext& context, const RenderingData& data) {
    CommandBuffer* cmd = CommandBufferPool::Get(m_ProfilerTag);
    {
        ProfilingScope scope(cmd, m_ProfilingSampler);
        // The draws bypass cmd, so the scope's opening is submitted before them and cleared to
        // avoid sending it again below.
        context.ExecuteCommandBuffer(*cmd);
        cmd->Clear();
        DrawingSettings drawing;
        drawing.shaderTags = m_ShaderTagIdList;
        drawing.sorting = Sorting(data.cameraData);
        context.DrawRenderers(data.cullResults, drawing, m_FilteringSettings, &m_RenderStateBlock);
    }
    // Sends the scope's end, recorded when the inner block closes.
    context.ExecuteCommandBuffer(*cmd);
    CommandBufferPool::Release(cmd);
}

}  // namespace RenderPipelineExtensions
