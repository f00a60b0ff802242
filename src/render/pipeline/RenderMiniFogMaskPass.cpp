/*
 * Draws the filtered objects into a mask texture and publishes it to shaders under a global name.
 * OnCameraSetup allocates the texture and sets it as the cleared target, so it has to run before
 * Execute draws. The texture is kept between cameras and remade only when its descriptor no longer
 * fits.
 */
#include "render/pipeline/RenderMiniFogMaskPass.h"

#include "platform/render/ShaderGlobals.h"

namespace RenderPipelineExtensions {

using namespace Engine::Rendering;

namespace {

const int kMaskTexture = ShaderProperty::ToId("_MiniFogMaskTexture");

}  // namespace

// The sampler is built from the member m_ProfilerTag, since the parameter has been moved from by
// then.
RenderMiniFogMaskPass::RenderMiniFogMaskPass(std::string profilerTag, int event,
                                             const std::vector<std::string>& shaderTags,
                                             ::RenderPipelineExtensions::RenderQueueType queueType, int layerMask)
    : renderQueueType(queueType),
      m_FilteringSettings(MakeFiltering(queueType, layerMask)),
      m_ProfilerTag(std::move(profilerTag)),
      m_ProfilingSampler(m_ProfilerTag),
      m_ShaderTagIdList(MakeTagList(shaderTags)) {
    renderPassEvent = event;
}

RenderMiniFogMaskPass::~RenderMiniFogMaskPass() { Dispose(); }

// May run twice, from the feature and then from the destructor, because the handle is empty after
// the first call.
void RenderMiniFogMaskPass::Dispose() {
    if (m_RenderTarget) m_RenderTarget->Release();
    m_RenderTarget.reset();
}

void RenderMiniFogMaskPass::OnCameraSetup(CommandBuffer& cmd, const RenderingData& data) {
    Engine::RenderTextureDescriptor descriptor = data.cameraData.cameraTargetDescriptor;
    // Depth, format and sRGB are set here; the size and sample count stay the camera's.
    descriptor.depthBufferBits = 0;
    descriptor.colorFormat = Engine::RenderTextureFormat::ARGB32;
    descriptor.sRGB = true;
    RTHandle::ReAllocateIfNeeded(m_RenderTarget, descriptor, Engine::FilterMode::Bilinear,
                                 Engine::TextureWrapMode::Clamp, "_MiniFogMaskTexture");
    // Follows the allocation, because a remade texture may have another identifier.
    cmd.SetGlobalTexture(kMaskTexture, m_RenderTarget->nameID());
    ConfigureTarget(m_RenderTarget->nameID());
    // Pixels that no mask object covers keep this opaque black.
    ConfigureClear(ClearColor, Engine::Color{0, 0, 0, 1});
}

void RenderMiniFogMaskPass::Execute(ScriptableRenderContext& context, const RenderingData& data) {
    CommandBuffer* cmd = CommandBufferPool::Get(m_ProfilerTag);
    {
        ProfilingScope scope(cmd, m_ProfilingSampler);
        // Submits the scope's opening ahead of the draws, which go to the context directly. Clear
        // then keeps the later submit from sending it twice.
        context.ExecuteCommandBuffer(*cmd);
        cmd->Clear();
        DrawingSettings drawing;
        drawing.shaderTags = m_ShaderTagIdList;
        drawing.sorting = renderQueueType == RenderQueueType::Transparent ? SortingCriteria::CommonTransparent
                                                                          : data.cameraData.defaultOpaqueSortFlags;
        context.DrawRenderers(data.cullResults, drawing, m_FilteringSettings, &m_RenderStateBlock);
    }
    // Stands outside the braces so that the scope has closed and its end is in the buffer. The
    // release comes last, as the pool may hand the buffer out again from then on.
    context.ExecuteCommandBuffer(*cmd);
    CommandBufferPool::Release(cmd);
}

}  // namespace RenderPipelineExtensions
