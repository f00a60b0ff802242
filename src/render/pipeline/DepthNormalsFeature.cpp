/*
 * Draws opaque objects with a replacement material into a temporary target and publishes that
 * under a global shader name. Create builds the material and the pass, and AddRenderPasses hands
 * the pass its target before queuing it. The pass then allocates the target in Configure, fills it
 * in Execute and gives it back in OnCameraCleanup.
 */
#include "render/pipeline/DepthNormalsFeature.h"

#include "platform/engine/services/Console.h"
#include "platform/render/ScriptableRenderContext.h"
#include "platform/render/ScriptableRenderer.h"
#include "platform/render/ShaderGlobals.h"
#include "render/pipeline/objects/RenderObjectsPassBase.h"

using namespace Engine::Rendering;

namespace {

constexpr const char* kShaderName = "Hidden/Internal-DepthNormalsTexture";
// Serves both as the name of the temporary target and as the global property that shaders read.
const int kDepthNormalsTexture = ShaderProperty::ToId("_CameraDepthNormalsTexture");

}  // namespace

DepthNormalsFeature::DepthNormalsPass::DepthNormalsPass(RenderQueueRange queueRange, int layerMask,
                                                        std::shared_ptr<Engine::Material> material)
    : depthNormalsMaterial(std::move(material)) {
    m_FilteringSettings.renderQueueRange = queueRange;
    m_FilteringSettings.layerMask = layerMask;
    renderPassEvent = AfterRenderingPrePasses;
}

// Works on a copy of the camera's descriptor, so the size follows the camera while colour format
// and depth bits are replaced. It must run before Configure, which allocates from the stored copy.
void DepthNormalsFeature::DepthNormalsPass::Setup(const Engine::RenderTextureDescriptor& baseDescriptor,
                                                  const RenderTargetIdentifier& handle) {
    depthAttachmentHandle = handle;
    descriptor = baseDescriptor;
    descriptor.colorFormat = Engine::RenderTextureFormat::ARGB32;
    descriptor.depthBufferBits = kDepthBufferBits;
}

void DepthNormalsFeature::DepthNormalsPass::Configure(CommandBuffer& cmd, const Engine::RenderTextureDescriptor&) {
    cmd.GetTemporaryRT(depthAttachmentHandle.nameId, descriptor, Engine::FilterMode::Point);
    // Remembers the allocation so that OnCameraCleanup releases it once, and does nothing if
    // Configure did not run.
    mHoldsTemporary = true;
    ConfigureTarget(depthAttachmentHandle);
    ConfigureClear(ClearColor | ClearDepth | ClearStencil, Engine::Color{0, 0, 0, 1});
}

void DepthNormalsFeature::DepthNormalsPass::Execute(ScriptableRenderContext& context, const RenderingData& data) {
    RenderPipelineExtensions::PooledCommands cmd(context, {});
    const ProfilingSampler sampler(m_ProfilerTag);
    ProfilingScope scope(cmd.get(), sampler);
    // The draw below goes straight to the context, not through this buffer, so commands recorded
    // so far are sent first to keep the order.
    cmd.Flush();
    DrawingSettings drawing;
    drawing.shaderTags = {m_ShaderTagId};
    drawing.sorting = data.cameraData.defaultOpaqueSortFlags;
    drawing.perObjectData = PerObjectNone;
    // The shader tag selects which objects are drawn; this material replaces their own for the
    // draw.
    drawing.overrideMaterial = depthNormalsMaterial;
    Engine::Camera& camera = *data.cameraData.camera;
    const bool stereo = data.cameraData.isStereoEnabled;
    // Start and stop must stay paired around the draw, so both test the same stored flag.
    if (stereo) context.StartMultiEye(camera);
    context.DrawRenderers(data.cullResults, drawing, m_FilteringSettings);
    if (stereo) context.StopMultiEye(camera);
    cmd->SetGlobalTexture(kDepthNormalsTexture, depthAttachmentHandle);
}

void DepthNormalsFeature::DepthNormalsPass::OnCameraCleanup(CommandBuffer& cmd) {
    if (!mHoldsTemporary || depthAttachmentHandle.kind == RenderTargetIdentifier::Kind::CameraTarget) return;
    cmd.ReleaseTemporaryRT(depthAttachmentHandle.nameId);
    mHoldsTemporary = false;
}

void DepthNormalsFeature::Create() {
    // Dropped before the shader lookup, so if the shader is missing no pass from an earlier Create
    // survives and AddRenderPasses queues nothing.
    depthNormalsPass.reset();
    depthNormalsMaterial.reset();
    depthNormalsTexture = RenderTargetIdentifier::Temporary(kDepthNormalsTexture);
    const auto shader = Engine::Shader::Find(kShaderName);
    if (!shader) {
        Engine::Console::LogWarning(std::string("DepthNormalsFeature: the shader \"") + kShaderName +
                                    "\" is missing; depth and normals are not rendered.");
        return;
    }
    depthNormalsMaterial = std::make_shared<Engine::Material>(shader);
    // A layer mask of -1 has all bits set, so no layer is filtered out.
    depthNormalsPass = std::make_unique<DepthNormalsPass>(RenderQueueRange::opaque(), -1, depthNormalsMaterial);
}

void DepthNormalsFeature::AddRenderPasses(ScriptableRenderer& renderer, RenderingData& data) {
    if (!depthNormalsPass) return;
    depthNormalsPass->Setup(data.cameraData.cameraTargetDescriptor, depthNormalsTexture);
    // Passes a raw pointer while the feature keeps ownership, so the pass must stay alive until
    // the renderer has finished with it.
    renderer.EnqueuePass(depthNormalsPass.get());
}
