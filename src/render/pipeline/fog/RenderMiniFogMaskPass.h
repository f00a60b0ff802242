#pragma once

#include "render/pipeline/fog/FogMaskPassBase.h"

namespace RenderPipelineExtensions {

// The screen-resolution fog mask: the mask geometry drawn with the camera's
// own matrices into "_MiniFogMaskTexture" at the camera's size.
class RenderMiniFogMaskPass : public FogMaskPassBase {
public:
    using FogMaskPassBase::FogMaskPassBase;

    void OnCameraSetup(Engine::Rendering::CommandBuffer& cmd, const Engine::Rendering::RenderingData& data) override;
    void Execute(Engine::Rendering::ScriptableRenderContext& context,
                 const Engine::Rendering::RenderingData& data) override;
};

}  // namespace RenderPipelineExtensions
