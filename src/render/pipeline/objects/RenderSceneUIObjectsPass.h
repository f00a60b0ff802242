#pragma once

#include "render/pipeline/objects/RenderObjectsPassBase.h"

#include <array>
#include <memory>

namespace RenderPipelineExtensions {

// Camera matrices a render-objects pass draws with instead of the camera's.
struct CustomCameraSettings {
    bool overrideCamera = false;
    bool restoreCamera = true;
    std::array<float, 4> offset{0, 0, 0, 0};
    float cameraFieldOfView = 60;
};

// Draws chosen layers, queue and pass tags with optional overrides; in the
// optimised-UI mode straight into the camera's final target.
class RenderSceneUIObjectsPass : public RenderObjectsPassBase {
public:
    RenderSceneUIObjectsPass(const std::string& profilerTag, int event, const std::vector<std::string>& shaderTags,
                             ::RenderPipelineExtensions::RenderQueueType queueType, int layerMask,
                             std::shared_ptr<CustomCameraSettings> cameraSettings);

    // Shared with the feature's settings: edits are read live.
    std::shared_ptr<CustomCameraSettings> m_CameraSettings;
    bool m_ClearDepth = false;
    bool m_ClearStencil = false;

    void SetClearState(bool clearDepth, bool clearStencil);
    // The renderer's attachments for the camera being set up.
    void SetRendererTargets(const Engine::Rendering::RenderTargetIdentifier& color,
                            const Engine::Rendering::RenderTargetIdentifier& depth);

    std::string PassName() const override { return "RenderObjectsPass"; }
    void OnCameraSetup(Engine::Rendering::CommandBuffer& cmd, const Engine::Rendering::RenderingData& data) override;
    void Execute(Engine::Rendering::ScriptableRenderContext& context,
                 const Engine::Rendering::RenderingData& data) override;

private:
    Engine::Rendering::RenderTargetIdentifier mColor;
    Engine::Rendering::RenderTargetIdentifier mDepth;
};

}  // namespace RenderPipelineExtensions
