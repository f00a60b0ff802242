#pragma once

#include "platform/engine/object/Camera.h"
#include "platform/render/RenderPass.h"
#include "platform/render/ScriptableRenderContext.h"
#include "platform/render/ScriptableRenderer.h"

#include "framework/base/Delegate.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Engine::Rendering {

// A renderer asset: the features its renderer runs, in order.
struct RendererData {
    std::string name = "ForwardRenderer";
    std::vector<std::shared_ptr<ScriptableRendererFeature>> rendererFeatures;
};

struct RenderPipelineAsset {
    std::string name = "RenderPipelineAsset";
    float shadowDistance = 50;
    float renderScale = 1;
    bool supportsMainLightShadows = true;
    int mainLightShadowmapResolution = 2048;
    int shadowCascadeCount = 1;
    std::vector<std::shared_ptr<RendererData>> rendererDataList{std::make_shared<RendererData>()};
    int defaultRendererIndex = 0;
    // False stands for a pipeline build whose asset keeps its renderer list
    // where outside code cannot read it.
    bool rendererDataListReadable = true;

    // The renderer list as outside code can read it; none when unreadable.
    const std::vector<std::shared_ptr<RendererData>>* ReadRendererDataList() const {
        return rendererDataListReadable ? &rendererDataList : nullptr;
    }
};

struct FrameRecord {
    std::int64_t frame = 0;
    std::vector<CameraRecord> cameras;
};

// The pipeline in use and its frame step. Main thread only.
class RenderPipeline {
public:
    using CameraCallback = Framework::MulticastDelegate<void(ScriptableRenderContext&, Camera&)>;

    // Builds a renderer for each renderer asset (its features are created)
    // and renders every frame after the late updates; none stops both, and
    // the old renderers dispose their features.
    static void SetActiveAsset(std::shared_ptr<RenderPipelineAsset> asset);
    static const std::shared_ptr<RenderPipelineAsset>& ActiveAsset();
    // The renderer built for an asset's renderer, or none.
    static ScriptableRenderer* Renderer(int index = 0);
    // The renderer of the active asset's default renderer index, or none.
    static ScriptableRenderer* DefaultRenderer();

    static CameraCallback& BeginCameraRendering();
    static CameraCallback& EndCameraRendering();

    // One frame: base cameras by depth, each followed by the overlay cameras
    // of its stack. Per camera: begin callbacks, volumes, culling, renderer
    // set-up and execution, end callbacks, clean-up.
    static void Render();
    static const FrameRecord& LastFrame();

    // No asset, no callbacks, no stacks, no record.
    static void Reset();
};

}  // namespace Engine::Rendering
