#pragma once

#include "platform/engine/object/Camera.h"
#include "platform/render/CommandBuffer.h"
#include "platform/render/Drawing.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Engine::Rendering {

// What one camera's rendering did, in order.
struct CameraRecord {
    std::string camera;
    std::vector<Command> commands;
    // The passes executed, by name, in execution order.
    std::vector<std::string> passes;
    // Temporaries still held when the camera's clean-up ended.
    std::vector<std::string> unreleasedTemporaries;
};

// Carries out command buffers for one camera: global writes take effect,
// temporaries are taken from and given back to the pool, and every call is
// recorded in order. Nothing is rasterised.
class ScriptableRenderContext {
public:
    explicit ScriptableRenderContext(CameraRecord& record) : mRecord(record) {}
    ~ScriptableRenderContext();
    ScriptableRenderContext(const ScriptableRenderContext&) = delete;
    ScriptableRenderContext& operator=(const ScriptableRenderContext&) = delete;

    void ExecuteCommandBuffer(const CommandBuffer& buffer);
    void DrawRenderers(const CullingResults& culling, const DrawingSettings& drawing,
                       const FilteringSettings& filtering, const RenderStateBlock* stateBlock = nullptr);
    // Sees every draw before it is recorded; what it throws fails the draw
    // (tests make draws fail with it). None by default and after a reset.
    static void SetDrawObserver(std::function<void(const DrawRecord&)> observer);
    // The shadow casters of one slice of the main light's shadow map.
    void DrawShadows(const CullingResults& culling, int slice);
    // Makes the camera's view, projection and target the context's; the
    // record names the camera.
    void SetupCameraProperties(Camera& camera, bool stereoSetup = false);
    // Bracket the draws of a stereo camera, both eyes at once.
    void StartMultiEye(Camera& camera);
    void StopMultiEye(Camera& camera);
    // False for a camera whose frustum is degenerate (near not below far,
    // or no aspect).
    static bool TryGetCullingParameters(const Camera& camera);
    // The enabled renderers on the camera's layers.
    static CullingResults Cull(const Camera& camera);
    // Renders the camera as a single camera now, into its target texture:
    // recorded as one command with its matrices and the culling inversion
    // in force.
    void RenderSingleCamera(Camera& camera);
    void Submit();
    int SubmitCount() const noexcept { return mSubmits; }

    // The texture behind a temporary id, or none when it is not held.
    std::shared_ptr<RenderTexture> Temporary(int nameId) const;
    // Reports every temporary still held to the console and the record,
    // and gives it back.
    void ReleaseLeftTemporaries();

    CameraRecord& Record() noexcept { return mRecord; }

private:
    void Apply(const Command& command);
    void NoteWrite(const RenderTargetIdentifier& target);

    CameraRecord& mRecord;
    std::map<int, std::shared_ptr<RenderTexture>> mTemporaries;
    int mSubmits = 0;
};

}  // namespace Engine::Rendering
