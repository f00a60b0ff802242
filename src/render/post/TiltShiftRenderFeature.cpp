/*
 * Runs a tilt-shift blur as a render feature of the scriptable pipeline. Create builds one pass
 * from the settings; for a frame, AddRenderPasses queues it and SetupRenderPasses hands it the
 * camera's colour target. Execute then filters that target into a temporary texture and copies the
 * result back, and OnCameraCleanup frees the texture. Create has to come first, because the other
 * two steps use the pass it makes. Without a material both steps log a warning and leave the frame
 * alone.
 */
#include "render/post/TiltShiftRenderFeature.h"

#include "platform/engine/services/Console.h"
#include "platform/render/ScriptableRenderer.h"
#include "platform/render/ShaderGlobals.h"

using namespace Engine::Rendering;

namespace {

constexpr const char* kMissingMaterial = "丢失blit材质";

// Looked up on first use and then kept. Allocation, blits and release must name the same id, so
// they all get it here.
int TemporaryColorTexture() {
    static const int id = ShaderProperty::ToId("temporaryColorTexture");
    return id;
}

}  // namespace

TiltShiftRenderPass::TiltShiftRenderPass(int passEvent, std::shared_ptr<Engine::Material> material, float offset,
                                         float area, float spread, int samples, float radius, bool useDistortion,
                                         float cubicDistortion, float distortionScale, std::string profilerTag)
    : mMat(std::move(material)),
      m_ProfilerTag(std::move(profilerTag)),
      Offset(offset),
      Area(area),
      Spread(spread),
      Samples(samples),
      Radius(radius),
      UseDistortion(useDistortion),
      CubicDistortion(cubicDistortion),
      DistortionScale(distortionScale),
      m_temporaryColorTexture(RenderTargetIdentifier::Temporary(TemporaryColorTexture())) {
    renderPassEvent = passEvent;
}

void TiltShiftRenderPass::Setup(const RenderTargetIdentifier& sourceTarget,
                                const RenderTargetIdentifier& destinationTarget) {
    source = sourceTarget;
    destination = destinationTarget;
}

void TiltShiftRenderPass::Execute(ScriptableRenderContext& context, const RenderingData& renderingData) {
    CommandBuffer* cmd = CommandBufferPool::Get(m_ProfilerTag);
    Engine::RenderTextureDescriptor descriptor = renderingData.cameraData.cameraTargetDescriptor;
    // The temporary texture is only a colour target for blits, so it needs no depth buffer.
    descriptor.depthBufferBits = 0;
    const int w = descriptor.width;
    const int h = descriptor.height;

    if (UseDistortion) {
        mMat->EnableKeyword("USE_DISTORTION");
    } else {
        mMat->DisableKeyword("USE_DISTORTION");
    }
    mMat->SetVector("_GoldenRot", m_GoldenRot);
    mMat->SetVector("_Gradient", {Offset, Area, Spread, 0});
    mMat->SetVector("_Distortion", {CubicDistortion, DistortionScale, 0, 0});
    // A zero-size target has no texel size; the last values stay.
    if (w > 0 && h > 0)
        mMat->SetVector("_Params", {static_cast<float>(Samples), Radius, 1.0f / static_cast<float>(w),
                                    1.0f / static_cast<float>(h)});

    cmd->GetTemporaryRT(TemporaryColorTexture(), descriptor, filterMode);
    cmd->Blit(source, m_temporaryColorTexture, mMat.get(), 1);
    // The filter reads its neighbours in the source, so it can't write there directly; this plain
    // copy brings the result back.
    cmd->Blit(m_temporaryColorTexture, source);
    context.ExecuteCommandBuffer(*cmd);
    CommandBufferPool::Release(cmd);
}

void TiltShiftRenderPass::OnCameraCleanup(CommandBuffer& cmd) {
    // Execute never draws to the destination; its value only decides here whether the texture is
    // released.
    if (destination == RenderTargetIdentifier::CameraTarget()) cmd.ReleaseTemporaryRT(TemporaryColorTexture());
}

void TiltShiftRenderFeature::Create() {
    // The pass copies these values, so a later change to the settings reaches it only through
    // another Create.
    m_ScriptablePass = std::make_unique<TiltShiftRenderPass>(
        settings.renderPassEvent, settings.mMat, settings.Offset, settings.Area, settings.Spread, settings.Samples,
        settings.Radius, settings.UseDistortion, settings.CubicDistortion, settings.DistortionScale,
        "ZKPostEffectRender");
    m_renderTargetHandle = RenderTargetIdentifier::Temporary(ShaderProperty::ToId(settings.textureId));
}

void TiltShiftRenderFeature::AddRenderPasses(ScriptableRenderer& renderer, RenderingData&) {
    if (!settings.mMat) {
        Engine::Console::LogWarning(kMissingMaterial);
        return;
    }
    // The renderer gets a raw pointer; the feature keeps ownership, so it must outlive the queued
    // pass.
    renderer.EnqueuePass(m_ScriptablePass.get());
}

void TiltShiftRenderFeature::SetupRenderPasses(ScriptableRenderer& renderer, const RenderingData&) {
    if (!settings.mMat) {
        Engine::Console::LogWarning(kMissingMaterial);
        return;
    }
    m_ScriptablePass->Setup(renderer.cameraColorTarget(), RenderTargetIdentifier::CameraTarget());
}
