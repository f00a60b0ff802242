/*
 * Draws the filtered objects, optionally with a replaced camera projection and a depth or stencil
 * clear first. The feature supplies the targets, OnCameraSetup chooses between them and the
 * camera's final target, and Execute then sets matrices, clears, draws and restores, in that
 * order. Camera settings are read during Execute, whereas the clear flags hold whatever
 * SetClearState last stored.
 */
#include "render/pipeline/objects/RenderSceneUIObjectsPass.h"

#include "platform/engine/services/Console.h"
#include "platform/render/ScriptableRenderContext.h"
#include "render/pipeline/ForwardRenderer.h"

namespace RenderPipelineExtensions {

using namespace Engine::Rendering;

RenderSceneUIObjectsPass::RenderSceneUIObjectsPass(const std::string& profilerTag, int event,
                                                   const std::vector<std::string>& shaderTags,
                                                   ::RenderPipelineExtensions::RenderQueueType queueType,
                                                   int layerMask, std::shared_ptr<CustomCameraSettings> cameraSettings)
    : RenderObjectsPassBase(profilerTag, event, ForwardLayerTags(shaderTags), queueType, layerMask),
      m_CameraSettings(std::move(cameraSettings)) {
    // The defaults have overrideCamera off, so a null argument means the camera's own matrices,
    // and Execute can dereference the pointer without a check.
    if (!m_CameraSettings) m_CameraSettings = std::make_shared<CustomCameraSettings>();
}

void RenderSceneUIObjectsPass::SetClearState(bool clearDepth, bool clearStencil) {
    m_ClearDepth = clearDepth;
    m_ClearStencil = clearStencil;
}

void RenderSceneUIObjectsPass::SetRendererTargets(const RenderTargetIdentifier& color,
                                                  const RenderTargetIdentifier& depth) {
    mColor = color;
    mDepth = depth;
}

void RenderSceneUIObjectsPass::OnCameraSetup(CommandBuffer&, const RenderingData& data) {
    // In this mode the targets stored by SetRendererTargets are ignored, and colour and depth both
    // go to the camera target.
    if (ForwardRenderer::IsOptimizeUI(data.cameraData))
        ConfigureTarget(RenderTargetIdentifier::CameraTarget(), RenderTargetIdentifier::CameraTarget());
    else
        ConfigureTarget(mColor, mDepth);
}

void RenderSceneUIObjectsPass::Execute(ScriptableRenderContext& context, const RenderingData& data) {
    const CameraData& camera = data.cameraData;
    const DrawingSettings drawing = Drawing(camera);
    const CustomCameraSettings& settings = *m_CameraSettings;
    const bool stereo = camera.isStereoEnabled;
    PooledCommands cmd(context, m_ProfilingSampler.name());
    ProfilingScope scope(cmd.get(), m_ProfilingSampler);
    bool overridden = false;
    if (settings.overrideCamera) {
        Engine::Matrix4x4 projection;
        // Stereo rendering keeps the camera's matrices: the override is skipped with a warning,
        // but the objects are still drawn.
        if (stereo) {
            Engine::Console::LogWarning(kStereoOverrideWarning);
        } else if (OverrideProjection(camera, settings.cameraFieldOfView, camera.camera->NearClipPlane(),
                                      camera.camera->FarClipPlane(), projection)) {
            Engine::Matrix4x4 view = camera.GetViewMatrix();
            // The offset goes into the fourth column of a local copy, after the view rotation, so
            // it shifts along the camera's axes and not the world's. An offset of {0, 0, 2, 0}
            // adds 2 to view(2, 3). The fourth component changes the homogeneous term and is
            // normally 0.
            for (int row = 0; row < 4; ++row) view(row, 3) += settings.offset[static_cast<std::size_t>(row)];
            cmd->SetViewProjectionMatrices(view, projection);
            // Set only once the matrices have really been replaced, so that the restore below is
            // skipped after a stereo warning or a failed projection.
            overridden = true;
        }
    }
    // DrawRenderers is issued on the context and not through cmd, so the recorded matrices have to
    // be flushed before it; the clear below is flushed for the same reason.
    cmd.Flush();
    const int clearFlags = (m_ClearDepth ? ClearDepth : ClearNone) | (m_ClearStencil ? ClearStencil : ClearNone);
    if (clearFlags != ClearNone) {
        // Depth is cleared to 1 and stencil to 0. The colour argument has no effect, because the
        // flags never include colour.
        cmd->ClearRenderTarget(clearFlags, Engine::Color{0, 0, 0, 0}, 1, 0);
        cmd.Flush();
    }
    context.DrawRenderers(data.cullResults, drawing, m_FilteringSettings, &m_RenderStateBlock);
    // With restoreCamera off, the replaced matrices stay set for whatever draws next.
    if (overridden && settings.restoreCamera) SetCameraMatrices(*cmd.get(), camera);
}

}  // namespace RenderPipelineExtensions
