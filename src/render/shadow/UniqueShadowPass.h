#pragma once

#include "platform/render/CommandBuffer.h"
#include "platform/render/Drawing.h"
#include "platform/render/RenderPass.h"

#include <vector>

// Renders each registered unique-shadow camera's depth into its texture.
class UniqueShadowPass : public Engine::Rendering::ScriptableRenderPass {
public:
    UniqueShadowPass();

    std::string PassName() const override { return "Unique Shadow Pass"; }
    void Execute(Engine::Rendering::ScriptableRenderContext& context,
                 const Engine::Rendering::RenderingData& renderingData) override;

private:
    Engine::Rendering::ProfilingSampler m_ProfilingSampler{"Unique Shadow Pass"};
    std::vector<Engine::Rendering::ShaderTagId> m_ShaderTagIdList{{"DepthOnly"}};
};

// Schedules the unique-shadow pass after the main shadows while any shadow
// camera is registered.
class UniqueShadowFeature : public Engine::Rendering::ScriptableRendererFeature {
public:
    void Create() override;
    void AddRenderPasses(Engine::Rendering::ScriptableRenderer& renderer,
                         Engine::Rendering::RenderingData& renderingData) override;

private:
    std::unique_ptr<UniqueShadowPass> m_Pass;
};
