/*
 * Declares two renderer features and the passes they own. HeroBoardFeature pairs a filtered draw
 * with a blur that needs both a shader at Create and the UseBlur switch;
 * HighLightTransparentPassFeature turns its Setting into a single filtered draw. The renderer gets
 * plain pointers to passes held by unique_ptr, so a feature must not be recreated or destroyed
 * while its passes are queued.
 */
#pragma once

#include "platform/engine/asset/Material.h"
#include "platform/render/RenderPass.h"
#include "platform/render/RenderTarget.h"
#include "render/pipeline/post/FilterSettings.h"
#include "render/pipeline/objects/RenderSceneUIObjectsPass.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace RenderPipelineExtensions {

// Draws the objects whose shaders have the pass tag "HeroBoard".
class HeroBoardPass : public Engine::Rendering::ScriptableRenderPass {
public:
    HeroBoardPass(int event, ::RenderPipelineExtensions::RenderQueueType queueType, int layerMask);

    ::RenderPipelineExtensions::RenderQueueType renderQueueType;
    Engine::Rendering::FilteringSettings m_FilteringSettings;
    CustomCameraSettings m_CameraSettings;
    std::string m_ProfilerTag = "HeroBoard";
    Engine::Rendering::ProfilingSampler m_ProfilingSampler{"HeroBoard"};
    std::vector<Engine::Rendering::ShaderTagId> m_ShaderTagIdList{{"HeroBoard"}};
    // Passed to DrawRenderers by address; the pass itself leaves it at its defaults.
    Engine::Rendering::RenderStateBlock m_RenderStateBlock;

    std::string PassName() const override { return m_ProfilerTag; }
    void Execute(Engine::Rendering::ScriptableRenderContext& context,
                 const Engine::Rendering::RenderingData& data) override;
};

// Blurs the camera colour through a short chain of halved levels and writes
// the result back into it.
class HeroBoardBlurPass : public Engine::Rendering::ScriptableRenderPass {
public:
    // Size of the per-level arrays and upper bound for Iterations. At the eighth level a 1920-wide
    // camera is down to 15 pixels.
    static constexpr int MIP_NUM = 8;
    static const int _SourceTexLowMip;

    explicit HeroBoardBlurPass(std::shared_ptr<const Engine::Shader> blurShader);
    ~HeroBoardBlurPass() override;
    // A copy would share the texture handles, and the first destructor to run would release them
    // under the other.
    HeroBoardBlurPass(const HeroBoardBlurPass&) = delete;
    HeroBoardBlurPass& operator=(const HeroBoardBlurPass&) = delete;

    // Sent to the material as "_BlurAmount" on each Execute.
    float BlurAmount = 1;
    // Taken as 1 to MIP_NUM.
    int Iterations = 3;
    Engine::Rendering::ProfilingSampler m_ProfilingSampler{"HeroBoardBlurPass"};
    std::shared_ptr<Engine::Material> m_BlurMaterial;
    // Taken from the camera again on each Execute. The halving works on a copy, so this keeps the
    // size of level 0.
    Engine::RenderTextureDescriptor m_Descriptor;
    std::array<int, MIP_NUM> m_MipUpIDs{};
    std::array<int, MIP_NUM> m_MipDownIDs{};
    // Paired with m_MipUp: both textures at an index have the same size, so a level can be
    // filtered from one into the other. Lowering Iterations does not free the levels above it;
    // they wait for Dispose.
    std::array<std::shared_ptr<Engine::Rendering::RTHandle>, MIP_NUM> m_MipDown;
    std::array<std::shared_ptr<Engine::Rendering::RTHandle>, MIP_NUM> m_MipUp;

    // The camera colour target for the camera being set up.
    void Setup(const Engine::Rendering::RenderTargetIdentifier& cameraColor) { mSource = cameraColor; }
    // Gives the chain's textures back.
    void Dispose();

    std::string PassName() const override { return m_ProfilingSampler.name(); }
    // Needs Setup for the current camera first.
    void Execute(Engine::Rendering::ScriptableRenderContext& context,
                 const Engine::Rendering::RenderingData& data) override;

private:
    // Read by the first blit and written by the last, so a stale value would blur the wrong
    // camera's image.
    Engine::Rendering::RenderTargetIdentifier mSource;
};

// Draws the hero board for each camera and, when switched on, blurs the camera colour. Event,
// RenderQueueType, LayerMask and BlurShader are read only by Create; the other settings are read
// on each AddRenderPasses.
class HeroBoardFeature : public Engine::Rendering::ScriptableRendererFeature {
public:
    int Event = Engine::Rendering::AfterRenderingOpaques;
    ::RenderPipelineExtensions::RenderQueueType RenderQueueType = RenderQueueType::Opaque;
    // -1 has every bit set, so all layers pass.
    int LayerMask = -1;
    // Has no effect while blurPass is empty.
    bool UseBlur = false;
    std::shared_ptr<const Engine::Shader> BlurShader;
    float BlurAmount = 1;
    // Clamped by the blur pass and not here, so an out-of-range value stays as set.
    int BlurIterations = 3;
    std::unique_ptr<HeroBoardPass> heroBoardPass;
    // None without a blur shader.
    std::unique_ptr<HeroBoardBlurPass> blurPass;

    void Create() override;
    void AddRenderPasses(Engine::Rendering::ScriptableRenderer& renderer,
                         Engine::Rendering::RenderingData& renderingData) override;
    void Dispose() override;
};

// Draws a render-queue and sorting-layer range with an override material.
class HighLightTransparentPassFeature : public Engine::Rendering::ScriptableRendererFeature {
public:
    // Read by the Pass constructor, so a change counts only after the next Create.
    struct Setting {
        std::array<int, 2> RenderQueueRange{1800, 5000};
        int layerMask = -1;
        // Lower and upper end. Despite the name, Pass turns it into the filter's sorting-layer
        // range.
        std::array<int, 2> SortingOrderRange{-10, 0};
        ::RenderPipelineExtensions::RenderQueueType renderQueueType = RenderQueueType::Transparent;
        std::vector<std::string> PassNames;
        std::shared_ptr<Engine::Material> OverrideMaterial;
        int passEvent = Engine::Rendering::BeforeRenderingTransparents;
    };

    class Pass : public Engine::Rendering::ScriptableRenderPass {
    public:
        Pass(const std::string& profilerTag, const Setting& setting);

        // Shared with the settings, so edits to the material itself show at once, while choosing
        // another material needs a new Create.
        std::shared_ptr<Engine::Material> overrideMaterial;
        Engine::Rendering::FilteringSettings mFilteringSettings;
        std::vector<Engine::Rendering::ShaderTagId> m_ShaderTagIdList;
        Engine::Rendering::ProfilingSampler m_ProfilingSampler;

        std::string PassName() const override { return m_ProfilingSampler.name(); }
        void Execute(Engine::Rendering::ScriptableRenderContext& context,
                     const Engine::Rendering::RenderingData& data) override;
    };

    Setting settings;
    // Empty until Create, which must come before AddRenderPasses.
    std::unique_ptr<Pass> _mHighLightTransparentPass;

    void Create() override;
    void AddRenderPasses(Engine::Rendering::ScriptableRenderer& renderer,
                         Engine::Rendering::RenderingData& renderingData) override;
};

}  // namespace RenderPipelineExtensions
