/*
 * Declares the feature that owns the pass and the settings it is built from. Create copies most
 * settings into the pass, while the camera settings are shared with it through a pointer.
 */
#pragma once

#include "platform/engine/asset/Material.h"
#include "platform/render/RenderPass.h"
#include "render/pipeline/objects/RenderSceneUIObjectsPass.h"

#include <memory>
#include <string>

namespace Corvel::SceneRenderer {

// Draws the objects of chosen layers for every camera, with the scene UI's
// default pass tags.
class RenderSceneUIObjects : public Engine::Rendering::ScriptableRendererFeature {
public:
    using FilterSettings = RenderPipelineExtensions::FilterSettings;
    using OverrideMaterialMode = RenderPipelineExtensions::OverrideMaterialMode;

    struct RenderObjectsSettings : RenderPipelineExtensions::RenderObjectsSettingsBase {
        // Editing the pointed-to object reaches the existing pass; assigning a different pointer
        // takes effect only after Create runs again.
        std::shared_ptr<RenderPipelineExtensions::CustomCameraSettings> cameraSettings =
            std::make_shared<RenderPipelineExtensions::CustomCameraSettings>();
        // Copied into the pass by Create, so a later change needs another Create.
        bool clearDepth = false;
        bool clearStencil = false;
    };

    RenderObjectsSettings settings;
    // Null until Create runs, and replaced by each further call.
    std::unique_ptr<RenderPipelineExtensions::RenderSceneUIObjectsPass> renderObjectsPass;

    void Create() override;
    void AddRenderPasses(Engine::Rendering::ScriptableRenderer& renderer,
                         Engine::Rendering::RenderingData& renderingData) override;
    void SetupRenderPasses(Engine::Rendering::ScriptableRenderer& renderer,
                           const Engine::Rendering::RenderingData& renderingData) override;
};

}  // namespace Corvel::SceneRenderer
