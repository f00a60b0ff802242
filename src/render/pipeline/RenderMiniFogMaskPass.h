/*
 * Declares a pass that keeps its filter, tags and mask texture across frames: the constructor
 * fixes what is drawn, OnCameraSetup readies the target and Execute draws.
 */
#pragma once

#include "platform/render/RenderPass.h"
#include "render/pipeline/FilterSettings.h"

#include <memory>
#include <string>
#include <vector>

namespace RenderPipelineExtensions {

// The screen-resolution fog mask: the mask geometry drawn with the camera's
// own matrices into "_MiniFogMaskTexture" at the camera's size.
class RenderMiniFogMaskPass : public Engine::Rendering::ScriptableRenderPass {
public:
    RenderMiniFogMaskPass(std::string profilerTag, int event, const std::vector<std::string>& shaderTags,
                          ::RenderPipelineExtensions::RenderQueueType queueType, int layerMask);
    ~RenderMiniFogMaskPass() override;

    ::RenderPipelineExtensions::RenderQueueType renderQueueType;
    Engine::Rendering::FilteringSettings m_FilteringSettings;
    // Must stay declared before m_ProfilingSampler, which is initialised from it; members are
    // built in declaration order.
    std::string m_ProfilerTag;
    Engine::Rendering::ProfilingSampler m_ProfilingSampler;
    std::vector<Engine::Rendering::ShaderTagId> m_ShaderTagIdList;
    // Empty until the first OnCameraSetup and again after Dispose.
    std::shared_ptr<Engine::Rendering::RTHandle> m_RenderTarget;
    Engine::Rendering::RenderStateBlock m_RenderStateBlock;

    std::string PassName() const override { return m_ProfilerTag; }
    void OnCameraSetup(Engine::Rendering::CommandBuffer& cmd, const Engine::Rendering::RenderingData& data) override;
    void Execute(Engine::Rendering::ScriptableRenderContext& context,
                 const Engine::Rendering::RenderingData& data) override;
    // Leaves the pass usable, since the next OnCameraSetup allocates the texture again. The
    // destructor calls it too.
    void Dispose();
};

}  // namespace RenderPipelineExtensions
