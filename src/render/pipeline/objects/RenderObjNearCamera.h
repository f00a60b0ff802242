#pragma once

#include "platform/engine/asset/Material.h"
#include "platform/engine/object/Behaviour.h"
#include "platform/engine/object/Transform.h"
#include "platform/render/RenderPass.h"
#include "render/pipeline/objects/RenderObjectsPassBase.h"
#include "render/pipeline/objects/RenderSceneUIObjectsPass.h"

#include <memory>
#include <string>

namespace Corvel::SceneRenderer {

// Draws the chosen layers with the camera's field of view, a near plane of
// 0.3 and the view moved by the anchor's local position, so that what hangs
// below the anchor is seen although it sits at the camera's near plane.
class RenderObjNearCameraPass : public RenderPipelineExtensions::RenderObjectsPassBase {
public:
    static constexpr float kNearPlane = 0.3f;

    // Unused; kept for the authored layout.
    struct PassData {
        RenderObjNearCameraPass* pass = nullptr;
        const Engine::Rendering::RenderingData* renderingData = nullptr;
    };

    RenderObjNearCameraPass(const std::string& profilerTag, int event, const std::vector<std::string>& shaderTags,
                            ::RenderPipelineExtensions::RenderQueueType queueType, int layerMask);

    // Weak: the pipeline asset outlives the scene objects.
    Engine::WeakRef<Engine::Transform> objNearCamera;
    std::string m_ProfilerTag;

    std::string PassName() const override { return "RenderObjNearCameraPass"; }
    void Execute(Engine::Rendering::ScriptableRenderContext& context,
                 const Engine::Rendering::RenderingData& data) override;
};

class RenderObjNearCamera : public Engine::Rendering::ScriptableRendererFeature {
public:
    using FilterSettings = RenderPipelineExtensions::FilterSettings;
    using OverrideMaterialMode = RenderPipelineExtensions::OverrideMaterialMode;
    using CustomCameraSettings = RenderPipelineExtensions::CustomCameraSettings;

    struct RenderObjectsSettings : RenderPipelineExtensions::RenderObjectsSettingsBase {
        // Authoring only: the pass takes its matrices from the anchor.
        CustomCameraSettings cameraSettings;
        Engine::WeakRef<Engine::Transform> objNearCamera;
    };

    RenderObjectsSettings settings;
    std::unique_ptr<RenderObjNearCameraPass> renderObjectsPass;

    void Create() override;
    void AddRenderPasses(Engine::Rendering::ScriptableRenderer& renderer,
                         Engine::Rendering::RenderingData& renderingData) override;
};

// Pins itself to the scene camera's near plane every frame and hands its
// transform to the near-camera feature of the active renderer.
class ObjNearCamera : public Engine::Behaviour {
public:
    // Weak: a new pipeline asset drops the old renderer's features.
    std::weak_ptr<RenderObjNearCamera> myFeature;

protected:
    void OnEnable() override;
    void Update() override;
};

}  // namespace Corvel::SceneRenderer
