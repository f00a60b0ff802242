/*
 * Manages the mask texture and the draw settings for fog-mask passes: a derived pass calls
 * PrepareTarget in its camera set-up and Sorting when it draws.
 */
#include "render/pipeline/fog/FogMaskPassBase.h"

namespace RenderPipelineExtensions {

using namespace Engine::Rendering;

// The tag is moved into its member and the sampler reads that member, so m_ProfilerTag has to stay
// declared ahead of m_ProfilingSampler.
FogMaskPassBase::FogMaskPassBase(std::string profilerTag, int event, const std::vector<std::string>& shaderTags,
                                 ::RenderPipelineExtensions::RenderQueueType queueType, int layerMask)
    : renderQueueType(queueType),
      m_FilteringSettings(MakeFiltering(queueType, layerMask)),
      m_ProfilerTag(std::move(profilerTag)),
      m_ProfilingSampler(m_ProfilerTag),
      m_ShaderTagIdList(MakeTagList(shaderTags)) {
    renderPassEvent = event;
}

FogMaskPassBase::~FogMaskPassBase() { Dispose(); }

void FogMaskPassBase::Dispose() {
    if (m_RenderTarget) m_RenderTarget->Release();
    // The empty handle makes a second Dispose do nothing and the next PrepareTarget allocate.
    m_RenderTarget.reset();
}

SortingCriteria FogMaskPassBase::Sorting(const CameraData& camera) const {
    return SortingFor(renderQueueType, camera.defaultOpaqueSortFlags);
}

void FogMaskPassBase::PrepareTarget(const Engine::RenderTextureDescriptor& descriptor, const Engine::Color& clear) {
    // Comes first because it fills m_RenderTarget, which is null before the first call.
    RTHandle::ReAllocateIfNeeded(m_RenderTarget, descriptor, Engine::FilterMode::Bilinear,
                                 Engine::TextureWrapMode::Clamp, "_MiniFogMaskTexture");
    ConfigureTarget(m_RenderTarget->nameID());
    ConfigureClear(ClearColor, clear);
}

}  // namespace RenderPipelineExtensions
