/*
 * Copies a source into a destination, either directly or through a three-step blur in half-size
 * temporaries. Setup supplies the settings and both targets, Configure takes the temporaries when
 * blur is on, Execute records the blits, and OnCameraCleanup gives the temporaries back.
 */
#include "render/pipeline/grab/UIGrabPassRenderPass.h"

#include "platform/render/ShaderGlobals.h"

namespace RenderPipelineExtensions {

using namespace Engine::Rendering;

namespace {

const int kVertical = ShaderProperty::ToId("_UIGrabPassVerticalBlurredRT");
const int kHorizontal = ShaderProperty::ToId("_UIGrabPassHorizontalBlurredRT");
const int kCache = ShaderProperty::ToId("_UIGrabPassCacheRT");

}  // namespace

UIGrabPassRenderPass::UIGrabPassRenderPass(const UIGrabPassSetting& setting) : settings(setting) {
    renderPassEvent = AfterRenderingPostProcessing;
}

// Replaces the pass's own copy of the settings, so a flag changed on the feature takes effect here
// only at the next Setup.
void UIGrabPassRenderPass::Setup(const UIGrabPassSetting& setting, const RenderTargetIdentifier& source,
                                 const RenderTargetIdentifier& destination) {
    settings = setting;
    m_Source = source;
    m_Destination = destination;
}

void UIGrabPassRenderPass::Configure(CommandBuffer& cmd, const Engine::RenderTextureDescriptor& cameraTextureDescriptor) {
    if (!settings.enableBlur) return;
    Engine::RenderTextureDescriptor descriptor = cameraTextureDescriptor;
    descriptor.depthBufferBits = 0;
    // Integer halves of the camera size: 1080 x 1920 gives 540 x 960, a quarter of the pixels to
    // blur.
    descriptor.width /= 2;
    descriptor.height /= 2;
    descriptor.colorFormat = Engine::RenderTextureFormat::ARGB32;
    for (int id : {kCache, kVertical, kHorizontal}) cmd.GetTemporaryRT(id, descriptor, Engine::FilterMode::Bilinear);
    mHoldsTemporaries = true;
}

void UIGrabPassRenderPass::Execute(ScriptableRenderContext& context, const RenderingData&) {
    CommandBuffer* cmd = CommandBufferPool::Get(m_ProfileTag);
    const Engine::Material* blur = settings.blurMat.get();
    if (settings.enableBlur) {
        // Each step reads what the previous one wrote: source to vertical, vertical to horizontal,
        // horizontal to destination. The material passes therefore run in the order 2, 0, 1.
        cmd->Blit(m_Source, RenderTargetIdentifier::Temporary(kVertical), blur, 2);
        cmd->Blit(RenderTargetIdentifier::Temporary(kVertical), RenderTargetIdentifier::Temporary(kHorizontal), blur, 0);
        cmd->Blit(RenderTargetIdentifier::Temporary(kHorizontal), m_Destination, blur, 1);
    } else {
        // The plain copy needs no temporaries, which matches Configure taking none when blur is
        // off.
        cmd->Blit(m_Source, m_Destination, blur, 3);
    }
    context.ExecuteCommandBuffer(*cmd);
    CommandBufferPool::Release(cmd);
}

void UIGrabPassRenderPass::OnCameraCleanup(CommandBuffer& cmd) {
    // Only what Configure took: blur may have been switched since.
    if (!mHoldsTemporaries) return;
    // The same three ids that Configure requested; the flag is then dropped so that a repeated
    // cleanup releases nothing.
    for (int id : {kCache, kVertical, kHorizontal}) cmd.ReleaseTemporaryRT(id);
    mHoldsTemporaries = false;
}

}  // namespace RenderPipelineExtensions
