#pragma once

#include "platform/engine/math/Vector2.h"
#include "render/pipeline/fog/FogMaskPassBase.h"

#include <memory>
#include <string>
#include <vector>

namespace RenderPipelineExtensions {

// Draws the fog-mask geometry from above, orthographically over the fog's
// region, into a small square texture that the fog shader samples as
// "_MiniFogMaskTexture".
class RenderMiniHeightFogMaskPass : public FogMaskPassBase {
public:
    using FogMaskPassBase::FogMaskPassBase;

    int rtSize = 512;
    // The fog's region: x is world x, y is world z. The height fog writes them.
    static inline Engine::Vector2 s_minPos{-78, -78};
    static inline Engine::Vector2 s_maxPos{78, 78};
    static inline float s_fogStartHeight = 0;
    std::shared_ptr<Engine::Material> overrideMaterial;
    int overrideMaterialPassIndex = 0;
    std::shared_ptr<const Engine::Shader> overrideShader;
    int overrideShaderPassIndex = 0;
    std::vector<Engine::Rendering::ShaderTagId> m_ShaderTagIdListCmd;

    void OnCameraSetup(Engine::Rendering::CommandBuffer& cmd, const Engine::Rendering::RenderingData& data) override;
    void Execute(Engine::Rendering::ScriptableRenderContext& context,
                 const Engine::Rendering::RenderingData& data) override;

    // Looks straight down: view x = world x, view y = world z, depth
    // = fogStartHeight + 30 - world y.
    static Engine::Matrix4x4 MaskView(float fogStartHeight);
};

}  // namespace RenderPipelineExtensions
