#pragma once

#include "platform/render/RenderPass.h"

#include <memory>
#include <string>
#include <vector>

// Copies the camera colour into a global texture after the transparent
// geometry, then draws the objects whose shaders have the listed pass tags
// so that they can sample the copy.
class CustomGrabPassFeature : public Engine::Rendering::ScriptableRendererFeature {
public:
    struct Setting {
        std::string textureName = "_ScreenGrabTexture";
        int passEvent = Engine::Rendering::AfterRenderingTransparents;
        std::vector<std::string> shaderTagIdList;
    };

    class BlitPass : public Engine::Rendering::ScriptableRenderPass {
    public:
        explicit BlitPass(const Setting& setting);

        Setting setting;
        Engine::Rendering::RenderTargetIdentifier mRT;
        Engine::Rendering::RenderStateBlock renderStateBlock;
        Engine::Rendering::FilteringSettings mFilteringSettings;
        std::vector<Engine::Rendering::ShaderTagId> shaderTagIdList;

        // The colour attachment copied and drawn over, for the camera being set up.
        void Setup(const Engine::Rendering::RenderTargetIdentifier& colorAttachment) { mSource = colorAttachment; }

        std::string PassName() const override { return "Draw " + setting.textureName; }
        void Configure(Engine::Rendering::CommandBuffer& cmd,
                       const Engine::RenderTextureDescriptor& cameraTextureDescriptor) override;
        void Execute(Engine::Rendering::ScriptableRenderContext& context,
                     const Engine::Rendering::RenderingData& data) override;
        void OnCameraCleanup(Engine::Rendering::CommandBuffer& cmd) override;

    private:
        Engine::Rendering::RenderTargetIdentifier mSource;
        bool mHoldsTemporary = false;
    };

    Setting settings;
    std::unique_ptr<BlitPass> mBlitPass;

    void Create() override;
    void AddRenderPasses(Engine::Rendering::ScriptableRenderer& renderer,
                         Engine::Rendering::RenderingData& renderingData) override;
};
