#pragma once

#include "platform/engine/asset/RenderTexture.h"
#include "platform/render/RenderPass.h"
#include "render/pipeline/grab/UIGrabPassRenderPass.h"

#include <memory>

namespace RenderPipelineExtensions {

// Grabs the "UICamera" camera's colour after post-processing into a fixed
// size texture that UI screens show as their background.
class UIGrabPassFeature : public Engine::Rendering::ScriptableRendererFeature {
public:
    using UIGrabPassSetting = RenderPipelineExtensions::UIGrabPassSetting;

    ~UIGrabPassFeature() override;

    // The feature created last; none once it is disposed.
    static UIGrabPassFeature* Instance() noexcept { return m_Instance; }

    UIGrabPassSetting settings;

    void BlurEnable(bool enable) noexcept { settings.enableBlur = enable; }
    // The blurred texture while blur is on, otherwise the full-size copy.
    std::shared_ptr<Engine::RenderTexture> GetOutputRT() const { return settings.enableBlur ? renderRT : fullRenderRT; }

    void Create() override;
    void AddRenderPasses(Engine::Rendering::ScriptableRenderer& renderer,
                         Engine::Rendering::RenderingData& renderingData) override;
    void Dispose() override;

private:
    void ReleaseTextures();

    static inline UIGrabPassFeature* m_Instance = nullptr;
    std::unique_ptr<UIGrabPassRenderPass> m_GrabPassRenderPass;
    std::shared_ptr<Engine::RenderTexture> renderRT;
    std::shared_ptr<Engine::RenderTexture> fullRenderRT;
    std::shared_ptr<Engine::Rendering::RTHandle> rtHandle;
    std::shared_ptr<Engine::Rendering::RTHandle> fullRtHandle;
};

}  // namespace RenderPipelineExtensions
