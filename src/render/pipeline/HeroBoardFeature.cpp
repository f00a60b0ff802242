/*
 * Builds and queues two separate effects: the hero-board draw with an optional blur of the camera
 * colour, and a highlight draw with an override material. Each feature makes its passes in Create,
 * which must run before AddRenderPasses hands them to the renderer as raw pointers; the feature
 * keeps ownership. The blur's values and source are pushed into its pass on each AddRenderPasses,
 * while the two draw passes keep what they were constructed with.
 */
#include "render/pipeline/HeroBoardFeature.h"

#include "platform/engine/services/Console.h"
#include "platform/render/ScriptableRenderContext.h"
#include "platform/render/ScriptableRenderer.h"
#include "platform/render/ShaderGlobals.h"
#include "render/pipeline/objects/RenderObjectsPassBase.h"

#include <algorithm>

namespace RenderPipelineExtensions {

using namespace Engine::Rendering;

const int HeroBoardBlurPass::_SourceTexLowMip = ShaderProperty::ToId("_SourceTexLowMip");

HeroBoardPass::HeroBoardPass(int event, ::RenderPipelineExtensions::RenderQueueType queueType, int layerMask)
    : renderQueueType(queueType), m_FilteringSettings(MakeFiltering(queueType, layerMask)) {
    renderPassEvent = event;
}

void HeroBoardPass::Execute(ScriptableRenderContext& context, const RenderingData& data) {
    PooledCommands cmd(context, m_ProfilerTag);
    ProfilingScope scope(cmd.get(), m_ProfilingSampler);
    // DrawRenderers goes to the context and not into cmd, so what is recorded so far, including
    // the scope's opening, is handed over first; otherwise the draws would fall outside the
    // profiling scope.
    cmd.Flush();
    DrawingSettings drawing;
    drawing.shaderTags = m_ShaderTagIdList;
    drawing.sorting = SortingFor(renderQueueType, data.cameraData.defaultOpaqueSortFlags);
    context.DrawRenderers(data.cullResults, drawing, m_FilteringSettings, &m_RenderStateBlock);
}

HeroBoardBlurPass::HeroBoardBlurPass(std::shared_ptr<const Engine::Shader> blurShader)
    : m_BlurMaterial(std::make_shared<Engine::Material>(std::move(blurShader))) {
    // Fixed, whatever Event the feature has: moving the board draw does not move the blur.
    renderPassEvent = AfterRenderingOpaques;
    for (int i = 0; i < MIP_NUM; ++i) {
        m_MipUpIDs[static_cast<std::size_t>(i)] = ShaderProperty::ToId("_MipUp" + std::to_string(i));
        m_MipDownIDs[static_cast<std::size_t>(i)] = ShaderProperty::ToId("_MipDown" + std::to_string(i));
    }
}

HeroBoardBlurPass::~HeroBoardBlurPass() { Dispose(); }

// Empties each handle after releasing it, so a second call, such as the destructor's after the
// feature's, does nothing and a later Execute allocates afresh.
void HeroBoardBlurPass::Dispose() {
    for (auto* chain : {&m_MipDown, &m_MipUp}) {
        for (auto& handle : *chain) {
            if (handle) handle->Release();
            handle.reset();
        }
    }
}

// Takes the camera colour straight to the smallest level, then climbs back one level at a time,
// each blit reading one texture and writing another. With n = 3 the path is source, MipUp[2],
// MipDown[2], MipUp[1], MipDown[1], MipUp[0], source, using shader passes 3, 4, 4, 3, 4, 3.
void HeroBoardBlurPass::Execute(ScriptableRenderContext& context, const RenderingData& data) {
    // Keeps at least one level, so `last` cannot wrap below zero, and at most MIP_NUM, the size of
    // the arrays: 0 gives 1 and 12 gives 8.
    const int n = std::clamp(Iterations, 1, MIP_NUM);
    PooledCommands cmd(context, m_ProfilingSampler.name());
    ProfilingScope scope(cmd.get(), m_ProfilingSampler);
    m_BlurMaterial->SetFloat("_BlurAmount", BlurAmount);
    m_Descriptor = data.cameraData.cameraTargetDescriptor;
    // The levels are only blit sources and targets, so they need neither depth nor multisampling.
    m_Descriptor.depthBufferBits = 0;
    m_Descriptor.colorFormat = Engine::RenderTextureFormat::ARGB32;
    m_Descriptor.sRGB = true;
    m_Descriptor.msaaSamples = 1;
    Engine::RenderTextureDescriptor level = m_Descriptor;
    for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
        const std::string suffix = std::to_string(i);
        RTHandle::ReAllocateIfNeeded(m_MipDown[i], level, Engine::FilterMode::Bilinear, Engine::TextureWrapMode::Clamp,
                                     "_MipDown" + suffix);
        RTHandle::ReAllocateIfNeeded(m_MipUp[i], level, Engine::FilterMode::Bilinear, Engine::TextureWrapMode::Clamp,
                                     "_MipUp" + suffix);
        // A 1920x1080 camera gives 960x540 and then 480x270; the floor of 1 keeps a narrow target
        // from reaching a zero size.
        level.width = std::max(1, level.width / 2);
        level.height = std::max(1, level.height / 2);
    }
    const Engine::Material* material = m_BlurMaterial.get();
    const auto blit = [&](const RenderTargetIdentifier& from, const RenderTargetIdentifier& to, int pass) {
        // DontCare leaves the target's old contents undefined, so the shader passes must write
        // every pixel and not blend with what was there.
        cmd->Blit(from, to, RenderBufferLoadAction::DontCare, RenderBufferStoreAction::Store, material, pass);
    };
    const auto last = static_cast<std::size_t>(n - 1);
    blit(mSource, m_MipUp[last]->nameID(), 3);
    // A single level has no way back up, so its result goes straight out.
    blit(m_MipUp[last]->nameID(), n == 1 ? mSource : m_MipDown[last]->nameID(), 4);
    // Starts one level above the smallest and ends at 0, where the last blit goes into the camera
    // colour. For n = 1 it starts at -1 and does not run.
    for (int j = n - 2; j >= 0; --j) {
        const auto at = static_cast<std::size_t>(j);
        blit(m_MipDown[at + 1]->nameID(), m_MipUp[at]->nameID(), 4);
        blit(m_MipUp[at]->nameID(), j == 0 ? mSource : m_MipDown[at]->nameID(), 3);
    }
}

void HeroBoardFeature::Create() {
    Event = RaisedEvent(Event);
    isCompatibleWithNativeRenderPass = true;
    heroBoardPass = std::make_unique<HeroBoardPass>(Event, RenderQueueType, LayerMask);
    // The old blur pass goes first and its destructor releases the textures, so creating again
    // without a shader leaves no blur behind.
    blurPass.reset();
    if (BlurShader)
        blurPass = std::make_unique<HeroBoardBlurPass>(BlurShader);
    else
        Engine::Console::LogWarning("HeroBoardFeature: no blur shader is set; the hero board is not blurred.");
}

void HeroBoardFeature::AddRenderPasses(ScriptableRenderer& renderer, RenderingData&) {
    renderer.EnqueuePass(heroBoardPass.get());
    if (!UseBlur || !blurPass) return;
    // Copied on every call, so changes on the feature take effect without another Create. The
    // source is set here too, since it belongs to the camera being set up.
    blurPass->BlurAmount = BlurAmount;
    blurPass->Iterations = BlurIterations;
    blurPass->Setup(renderer.cameraColorTarget());
    renderer.EnqueuePass(blurPass.get());
}

void HeroBoardFeature::Dispose() {
    // Releases textures only; the passes stay and can be queued again.
    if (blurPass) blurPass->Dispose();
}

HighLightTransparentPassFeature::Pass::Pass(const std::string& profilerTag, const Setting& setting)
    : overrideMaterial(setting.OverrideMaterial),
      m_ShaderTagIdList(ForwardLayerTags(setting.PassNames)),
      m_ProfilingSampler(profilerTag) {
    renderPassEvent = setting.passEvent;
    mFilteringSettings.renderQueueRange = {setting.RenderQueueRange[0], setting.RenderQueueRange[1]};
    mFilteringSettings.layerMask = setting.layerMask;
    // Narrowed to short without a check, so both ends must fit that type.
    mFilteringSettings.sortingLayerRange = {static_cast<short>(setting.SortingOrderRange[0]),
                                            static_cast<short>(setting.SortingOrderRange[1])};
}

void HighLightTransparentPassFeature::Pass::Execute(ScriptableRenderContext& context, const RenderingData& data) {
    PooledCommands cmd(context, m_ProfilingSampler.name());
    ProfilingScope scope(cmd.get(), m_ProfilingSampler);
    cmd.Flush();
    DrawingSettings drawing;
    drawing.shaderTags = m_ShaderTagIdList;
    drawing.sorting = SortingCriteria::CommonTransparent;
    drawing.overrideMaterial = overrideMaterial;
    context.DrawRenderers(data.cullResults, drawing, mFilteringSettings);
}

void HighLightTransparentPassFeature::Create() {
    // The pass takes its values from the settings here, so later edits to them need another
    // Create.
    _mHighLightTransparentPass = std::make_unique<Pass>(name, settings);
}

void HighLightTransparentPassFeature::AddRenderPasses(ScriptableRenderer& renderer, RenderingData&) {
    renderer.EnqueuePass(_mHighLightTransparentPass.get());
}

}  // namespace RenderPipelineExtensions
