/*
 * Declares the UI grab pass and the settings it shares with its feature. The feature keeps the
 * authored settings and hands a copy to the pass through Setup, together with the source and
 * destination, before the pass is enqueued.
 */
#pragma once

#include "platform/engine/asset/Material.h"
#include "platform/render/RenderPass.h"

#include <memory>
#include <string>

namespace RenderPipelineExtensions {

struct UIGrabPassSetting {
    std::string passTag = "UIGrabPassFeature";
    // Four passes: 0 and 1 the blur halves, 2 the first blur step, 3 a copy.
    std::shared_ptr<Engine::Material> blurMat;
    // Chooses both the pass's blit path and the feature's output texture, so the two have to
    // agree.
    bool enableBlur = true;
};

// Copies the UI camera's colour into the feature's texture, blurred or not.
class UIGrabPassRenderPass : public Engine::Rendering::ScriptableRenderPass {
public:
    explicit UIGrabPassRenderPass(const UIGrabPassSetting& settings);

    UIGrabPassSetting settings;
    // Source and destination are meaningful only after Setup, which replaces them on each enqueue.
    Engine::Rendering::RenderTargetIdentifier m_Source;
    Engine::Rendering::RenderTargetIdentifier m_Destination;
    std::string m_ProfileTag = "UI Grab Pass";

    void Setup(const UIGrabPassSetting& setting, const Engine::Rendering::RenderTargetIdentifier& source,
               const Engine::Rendering::RenderTargetIdentifier& destination);

    std::string PassName() const override { return m_ProfileTag; }
    void Configure(Engine::Rendering::CommandBuffer& cmd,
                   const Engine::RenderTextureDescriptor& cameraTextureDescriptor) override;
    void Execute(Engine::Rendering::ScriptableRenderContext& context,
                 const Engine::Rendering::RenderingData& data) override;
    void OnCameraCleanup(Engine::Rendering::CommandBuffer& cmd) override;

private:
    // True from the moment Configure takes the temporaries until OnCameraCleanup returns them.
    bool mHoldsTemporaries = false;
};

}  // namespace RenderPipelineExtensions
