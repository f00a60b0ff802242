/*
 * Grabs the camera colour and redraws tagged transparent objects over it. AddRenderPasses hands
 * the colour target to the pass and enqueues it; Configure makes the copy, Execute draws, and
 * OnCameraCleanup returns the temporary texture. Setup has to come before Configure, because both
 * the copy and the draw use the source it stores.
 */
#include "render/pipeline/grab/CustomGrabPassFeature.h"

#include "platform/render/ScriptableRenderContext.h"
#include "platform/render/ScriptableRenderer.h"
#include "platform/render/ShaderGlobals.h"
#include "render/pipeline/objects/RenderObjectsPassBase.h"

using namespace Engine::Rendering;

// The texture id, event and tags are derived here once, so later changes to the feature's settings
// need another Create.
CustomGrabPassFeature::BlitPass::BlitPass(const Setting& s)
    : setting(s), mRT(RenderTargetIdentifier::Temporary(ShaderProperty::ToId(s.textureName))) {
    renderPassEvent = s.passEvent;
    mFilteringSettings.renderQueueRange = RenderQueueRange::transparent();
    // All bits set, so every layer passes; the queue range above still limits the draw to
    // transparent objects.
    mFilteringSettings.layerMask = -1;
    for (const std::string& tag : s.shaderTagIdList) shaderTagIdList.push_back(ShaderTagId{tag});
}

void CustomGrabPassFeature::BlitPass::Configure(CommandBuffer& cmd, const Engine::RenderTextureDescriptor& camera) {
    Engine::RenderTextureDescriptor descriptor = camera;
    descriptor.depthBufferBits = 0;
    cmd.GetTemporaryRT(mRT.nameId, descriptor, Engine::FilterMode::Bilinear);
    mHoldsTemporary = true;
    cmd.Blit(mSource, mRT);
    // The same id names the temporary and the global property, so shaders sample the copy under
    // the configured texture name.
    cmd.SetGlobalTexture(mRT.nameId, mRT);
}

void CustomGrabPassFeature::BlitPass::Execute(ScriptableRenderContext& context, const RenderingData& data) {
    const std::string name = PassName();
    // Declared before the scope so that it is destroyed after it: the scope's end is recorded
    // first, then the buffer is executed and released.
    RenderPipelineExtensions::PooledCommands cmd(context, name);
    const ProfilingSampler sampler(name);
    ProfilingScope scope(cmd.get(), sampler);
    cmd.Flush();
    // Back onto the colour attachment before drawing, not after.
    cmd->SetRenderTarget(mSource);
    // The target switch has to be in the context before DrawRenderers is.
    cmd.Flush();
    DrawingSettings drawing;
    drawing.shaderTags = shaderTagIdList;
    drawing.sorting = SortingCriteria::CommonTransparent;
    context.DrawRenderers(data.cullResults, drawing, mFilteringSettings, &renderStateBlock);
}

void CustomGrabPassFeature::BlitPass::OnCameraCleanup(CommandBuffer& cmd) {
    if (!mHoldsTemporary) return;
    cmd.ReleaseTemporaryRT(mRT.nameId);
    mHoldsTemporary = false;
}

void CustomGrabPassFeature::Create() { mBlitPass = std::make_unique<BlitPass>(settings); }

void CustomGrabPassFeature::AddRenderPasses(ScriptableRenderer& renderer, RenderingData&) {
    // Without tags nothing would sample the copy, so the grab is skipped as well.
    if (!mBlitPass || mBlitPass->shaderTagIdList.empty()) return;
    mBlitPass->Setup(renderer.cameraColorTarget());
    renderer.EnqueuePass(mBlitPass.get());
}
