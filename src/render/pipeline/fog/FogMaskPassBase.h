#pragma once

#include "platform/render/RenderPass.h"
#include "platform/render/ScriptableRenderer.h"
#include "render/pipeline/post/FilterSettings.h"

#include <memory>
#include <string>
#include <vector>

namespace RenderPipelineExtensions {

// What the two fog-mask passes share: the filter, the tag list and the mask
// texture "_MiniFogMaskTexture" they draw into.
class FogMaskPassBase : public Engine::Rendering::ScriptableRenderPass {
public:
    FogMaskPassBase(std::string profilerTag, int event, const std::vector<std::string>& shaderTags,
                    ::RenderPipelineExtensions::RenderQueueType queueType, int layerMask);
    ~FogMaskPassBase() override;

    ::RenderPipelineExtensions::RenderQueueType renderQueueType;
    Engine::Rendering::FilteringSettings m_FilteringSettings;
    std::string m_ProfilerTag;
    Engine::Rendering::ProfilingSampler m_ProfilingSampler;
    std::vector<Engine::Rendering::ShaderTagId> m_ShaderTagIdList;
    std::shared_ptr<Engine::Rendering::RTHandle> m_RenderTarget;
    Engine::Rendering::RenderStateBlock m_RenderStateBlock;

    std::string PassName() const override { return m_ProfilerTag; }
    // Gives the mask texture back.
    void Dispose();

protected:
    // Common transparent for the transparent queue, else the camera's own.
    Engine::Rendering::SortingCriteria Sorting(const Engine::Rendering::CameraData& camera) const;
    // Makes the mask texture again when the descriptor changed, then
    // targets it, cleared to `clear`.
    void PrepareTarget(const Engine::RenderTextureDescriptor& descriptor, const Engine::Color& clear);
};

// Settings of a fog-mask feature.
struct FogMaskSettings {
    std::string passTag = "RenderMinFogMaskFeature";
    int Event = Engine::Rendering::AfterRenderingOpaques;
    FilterSettings filterSettings;
};

// A feature that adds one fog-mask pass for every camera. Creation raises an
// event below the pre-passes to them, written back into the settings.
template <class Pass, class Settings>
class FogMaskFeature : public Engine::Rendering::ScriptableRendererFeature {
public:
    Settings settings;
    std::unique_ptr<Pass> renderObjectsPass;

    void Create() override {
        settings.Event = RaisedEvent(settings.Event);
        const FilterSettings& filter = settings.filterSettings;
        if (renderObjectsPass) renderObjectsPass->Dispose();
        renderObjectsPass = std::make_unique<Pass>(settings.passTag, settings.Event, filter.PassNames,
                                                   filter.RenderQueueType, filter.LayerMask);
    }
    void AddRenderPasses(Engine::Rendering::ScriptableRenderer& renderer, Engine::Rendering::RenderingData&) override {
        renderer.EnqueuePass(renderObjectsPass.get());
    }
    void Dispose() override {
        if (renderObjectsPass) renderObjectsPass->Dispose();
    }
};

}  // namespace RenderPipelineExtensions

