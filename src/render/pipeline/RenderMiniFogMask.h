/*
 * Declares the feature that owns the fog mask pass and the settings it is built from; edits to the
 * settings reach the pass only through Create.
 */
#pragma once

#include "platform/render/RenderPass.h"
#include "render/pipeline/FilterSettings.h"
#include "render/pipeline/RenderMiniFogMaskPass.h"

#include <memory>
#include <string>

namespace RenderPipelineExtensions {

// Adds the screen-resolution fog mask pass for every camera.
class RenderMiniFogMask : public Engine::Rendering::ScriptableRendererFeature {
public:
    struct Settings {
        // Serves as profiler tag and pass name; the shader tags come from filterSettings.
        std::string passTag = "RenderMinFogMaskFeature";
        // Create overwrites this with the raised event.
        int Event = Engine::Rendering::AfterRenderingOpaques;
        FilterSettings filterSettings;
    };

    Settings settings;
    std::unique_ptr<RenderMiniFogMaskPass> renderObjectsPass;

    void Create() override;
    void AddRenderPasses(Engine::Rendering::ScriptableRenderer& renderer,
                         Engine::Rendering::RenderingData& renderingData) override;
    void Dispose() override;
};

}  // namespace RenderPipelineExtensions
