/*
 * Drives the rendering of a frame from one static Pipeline record. SetActiveAsset builds the
 * renderers and installs Render as the frame step; Render then picks and orders the cameras and
 * sends each through RenderGuarded to RenderCamera, which fills one CameraRecord. The finished
 * FrameRecord replaces the last one only at the end, so during a frame LastFrame still shows the
 * previous frame.
 */
#include "platform/render/RenderPipeline.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "platform/engine/object/SceneObject.h"
#include "platform/engine/services/Console.h"
#include "platform/engine/services/display/RenderStep.h"
#include "platform/render/SceneCameras.h"
#include "platform/render/Volume.h"

#include <algorithm>
#include <exception>

namespace Engine::Rendering {
namespace {

struct Pipeline {
    std::shared_ptr<RenderPipelineAsset> asset;
    // Runs parallel to the asset's rendererDataList as it was when the asset was set; later
    // changes to that list do not reach it.
    std::vector<std::unique_ptr<ScriptableRenderer>> renderers;
    RenderPipeline::CameraCallback begin;
    RenderPipeline::CameraCallback end;
    FrameRecord last;
};

Pipeline& State() {
    static Pipeline pipeline;
    return pipeline;
}

bool Drawable(const Camera* camera) { return camera && camera->IsActiveAndEnabled(); }

// No view test is made: every enabled renderer found counts as visible, whichever camera is
// drawing.
CullingResults Cull() {
    CullingResults results;
    for (Engine::Renderer* renderer : FindComponents<Engine::Renderer>()) {
        if (renderer->Enabled()) results.visibleRenderers.emplace_back(renderer);
    }
    return results;
}

// Takes one camera through its whole sequence. It needs an active asset, which Render has checked.
void RenderCamera(Camera& camera, FrameRecord& frame) {
    Pipeline& state = State();
    const RenderPipelineAsset& asset = *state.asset;
    // The record is added before anything can fail, so a camera that stops early still appears in
    // the frame, at least by name. The reference holds because the vector grows only when the next
    // camera starts.
    CameraRecord& record = frame.cameras.emplace_back();
    record.camera = camera.Name();
    ScriptableRenderContext context(record);

    RenderingData data;
    data.cameraData = CameraData::For(camera, asset.renderScale);
    // Filled by position, so the order here must match the member order of the shadow data.
    data.shadowData = {asset.supportsMainLightShadows, asset.shadowDistance, asset.mainLightShadowmapResolution,
                       asset.shadowCascadeCount};
    // The camera's own index wins when it is 0 or more; a negative one means the asset's default.
    // With two renderers and a default of 0, -1 gives renderer 0, 1 gives renderer 1, and 2 is
    // logged as an error and ends this camera before its callbacks run.
    int index = asset.defaultRendererIndex;
    if (const auto* settings = camera.GetComponent<CameraPipelineData>(); settings && settings->RendererIndex() >= 0)
        index = settings->RendererIndex();
    if (index < 0 || static_cast<std::size_t>(index) >= state.renderers.size()) {
        Console::LogError("The camera's renderer index is outside the pipeline's renderers.");
        return;
    }
    ScriptableRenderer& renderer = *state.renderers[static_cast<std::size_t>(index)];

    state.begin(context, camera);
    // Updated after the begin callbacks, so volume changes made there count for this camera. The
    // stack must be in the data before Setup, which hands the data to the renderer.
    VolumeStack& stack = VolumeManager::StackFor(camera);
    VolumeManager::Update(stack);
    data.volumeStack = &stack;
    data.cullResults = Cull();
    renderer.Setup(data);
    renderer.Execute(context, data);
    state.end(context, camera);
    renderer.FinishRendering(context);
    context.ReleaseLeftTemporaries();
    context.Submit();
}

// Keeps one camera's exception from ending the frame: it is logged, and the caller goes on to the
// next camera. The current camera is set only for the span of this call.
void RenderGuarded(Camera& camera, FrameRecord& frame) {
    Camera::SetCurrent(&camera);
    try {
        RenderCamera(camera, frame);
    } catch (const std::exception& e) {
        Console::LogException(e);
    }
    Camera::SetCurrent(nullptr);
}

}  // namespace

void RenderPipeline::SetActiveAsset(std::shared_ptr<RenderPipelineAsset> asset) {
    Pipeline& state = State();
    // The old renderers go while their asset is still held, before the new asset takes its place.
    // Passing the same asset again therefore rebuilds its renderers.
    state.renderers.clear();
    state.asset = std::move(asset);
    if (!state.asset) {
        RenderStep::Uninstall();
        return;
    }
    for (const auto& data : state.asset->rendererDataList) {
        // A null entry still gets a renderer, one without features, so that the indices keep
        // matching the asset's list.
        state.renderers.push_back(std::make_unique<ScriptableRenderer>(
            data ? data->rendererFeatures : std::vector<std::shared_ptr<ScriptableRendererFeature>>{}));
    }
    RenderStep::Install(&RenderPipeline::Render);
}

const std::shared_ptr<RenderPipelineAsset>& RenderPipeline::ActiveAsset() { return State().asset; }

ScriptableRenderer* RenderPipeline::Renderer(int index) {
    auto& renderers = State().renderers;
    if (index < 0 || static_cast<std::size_t>(index) >= renderers.size()) return nullptr;
    return renderers[static_cast<std::size_t>(index)].get();
}

ScriptableRenderer* RenderPipeline::DefaultRenderer() {
    const auto& asset = State().asset;
    return asset ? Renderer(asset->defaultRendererIndex) : nullptr;
}

RenderPipeline::CameraCallback& RenderPipeline::BeginCameraRendering() { return State().begin; }
RenderPipeline::CameraCallback& RenderPipeline::EndCameraRendering() { return State().end; }

void RenderPipeline::Render() {
    Pipeline& state = State();
    if (!state.asset) return;
    FrameRecord frame;
    frame.frame = Time::FrameCount();
    std::vector<Camera*> cameras;
    for (Camera* camera : FindComponents<Camera>()) {
        if (!Drawable(camera)) continue;
        const auto* settings = camera->GetComponent<CameraPipelineData>();
        // Overlay cameras are drawn only through the stack of a base camera; one that is in no
        // stack is not drawn. A camera without pipeline settings counts as a base camera.
        if (settings && settings->RenderType() == CameraRenderType::Overlay) continue;
        cameras.push_back(camera);
    }
    // Lower depth draws first, and the stable sort keeps cameras of equal depth in the order
    // found: depths 0, -1, 0 draw as -1, then the first 0, then the second.
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](const Camera* a, const Camera* b) { return a->Depth() < b->Depth(); });
    for (Camera* camera : cameras) {
        RenderGuarded(*camera, frame);
        const auto* settings = camera->GetComponent<CameraPipelineData>();
        if (!settings) continue;
        for (const WeakRef<Camera>& ref : settings->CameraStack()) {
            Camera* overlay = ref.Get();
            if (!Drawable(overlay)) continue;
            const auto* overlaySettings = overlay->GetComponent<CameraPipelineData>();
            // A stacked camera must still be of overlay type; a base camera listed here is
            // skipped, as the outer loop draws it already.
            if (overlaySettings && overlaySettings->RenderType() == CameraRenderType::Overlay)
                RenderGuarded(*overlay, frame);
        }
    }
    state.last = std::move(frame);
}

const FrameRecord& RenderPipeline::LastFrame() { return State().last; }

void RenderPipeline::Reset() {
    // Goes first, so the renderers are torn down and the frame step is removed before the
    // callbacks and volume state they may use are cleared.
    SetActiveAsset(nullptr);
    Pipeline& state = State();
    state.begin.Clear();
    state.end.Clear();
    state.last = FrameRecord{};
    VolumeManager::Reset();
    SceneCameras::Reset();
    ScriptableRenderContext::SetDrawObserver(nullptr);
}

}  // namespace Engine::Rendering
