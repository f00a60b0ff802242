#pragma once

#include "platform/engine/math/Vector2.h"
#include "platform/render/RenderPass.h"
#include "render/pipeline/FilterSettings.h"
#include "render/pipeline/RenderMiniHeightFogMaskPass.h"

#include <memory>
#include <string>

namespace RenderPipelineExtensions {

// Adds the top-down height-fog mask pass for every camera.
class RenderMiniHeightFogMask : public Engine::Rendering::ScriptableRendererFeature {
public:
    struct Settings {
        std::string passTag = "RenderMinFogMaskFeature";
        int Event = Engine::Rendering::AfterRenderingOpaques;
        FilterSettings filterSettings;
        // Authored with the feature; the pass takes its region from its statics.
        Engine::Vector2 minPos{-1, -1};
        Engine::Vector2 maxPos{1, 1};
    };

    Settings settings;
    std::unique_ptr<RenderMiniHeightFogMaskPass> renderObjectsPass;

    void Create() override;
    void AddRenderPasses(Engine::Rendering::ScriptableRenderer& renderer,
                         Engine::Rendering::RenderingData& renderingData) override;
    void Dispose() override;
};

}  // namespace RenderPipelineExtensions
