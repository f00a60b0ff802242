#pragma once

#include "platform/engine/math/Color.h"
#include "platform/render/CameraData.h"
#include "platform/render/CommandBuffer.h"
#include "platform/render/ScriptableRenderContext.h"

#include <optional>
#include <string>

namespace Engine::Rendering {

class ScriptableRenderer;

// The points of a camera's rendering at which passes run; passes of equal
// event run in the order they were enqueued.
enum RenderPassEvent : int {
    BeforeRendering = 0,
    BeforeRenderingShadows = 50,
    AfterRenderingShadows = 100,
    BeforeRenderingPrePasses = 150,
    AfterRenderingPrePasses = 200,
    BeforeRenderingOpaques = 250,
    AfterRenderingOpaques = 300,
    BeforeRenderingSkybox = 350,
    AfterRenderingSkybox = 400,
    BeforeRenderingTransparents = 450,
    AfterRenderingTransparents = 500,
    BeforeRenderingPostProcessing = 550,
    AfterRenderingPostProcessing = 600,
    AfterRendering = 1000,
};

class ScriptableRenderPass {
public:
    virtual ~ScriptableRenderPass() = default;

    int renderPassEvent = AfterRenderingOpaques;

    // The name the frame record shows.
    virtual std::string PassName() const { return "ScriptableRenderPass"; }

    // Before any pass of the camera executes, in pass order.
    virtual void OnCameraSetup(CommandBuffer& /*cmd*/, const RenderingData& /*renderingData*/) {}
    // Right before the pass executes.
    virtual void Configure(CommandBuffer& /*cmd*/, const RenderTextureDescriptor& /*cameraTextureDescriptor*/) {}
    virtual void Execute(ScriptableRenderContext& context, const RenderingData& renderingData) = 0;
    // After the camera, in pass order.
    virtual void OnCameraCleanup(CommandBuffer& /*cmd*/) {}

    // Where the pass draws; without a call, the renderer's attachments.
    void ConfigureTarget(const RenderTargetIdentifier& color) {
        mTarget = color;
        mDepthTarget.reset();
    }
    void ConfigureTarget(const RenderTargetIdentifier& color, const RenderTargetIdentifier& depth) {
        mTarget = color;
        mDepthTarget = depth;
    }
    void ConfigureClear(int clearFlags, const Color& color) {
        mClearFlags = clearFlags;
        mClearColor = color;
    }
    const std::optional<RenderTargetIdentifier>& ConfiguredTarget() const noexcept { return mTarget; }
    const std::optional<RenderTargetIdentifier>& ConfiguredDepthTarget() const noexcept { return mDepthTarget; }
    int ConfiguredClearFlags() const noexcept { return mClearFlags; }
    const Color& ConfiguredClearColor() const noexcept { return mClearColor; }
    // Forgets the target and clear (done by the renderer every frame).
    void ResetTarget() {
        mTarget.reset();
        mDepthTarget.reset();
        mClearFlags = ClearNone;
        mClearColor = Color{0, 0, 0, 0};
    }

private:
    std::optional<RenderTargetIdentifier> mTarget;
    std::optional<RenderTargetIdentifier> mDepthTarget;
    int mClearFlags = ClearNone;
    Color mClearColor{0, 0, 0, 0};
};

// Adds passes to the renderers of a pipeline asset. Create runs when the
// renderer is built, AddRenderPasses for every camera, Dispose when the
// renderer goes.
class ScriptableRendererFeature {
public:
    virtual ~ScriptableRendererFeature() = default;

    std::string name;
    bool isActive = true;
    // Declared by features whose passes may merge into native render
    // passes; the stand-in only keeps it.
    bool isCompatibleWithNativeRenderPass = false;

    virtual void Create() = 0;
    virtual void AddRenderPasses(ScriptableRenderer& renderer, RenderingData& renderingData) = 0;
    // Per camera, after every feature added its passes and the renderer's
    // targets are known.
    virtual void SetupRenderPasses(ScriptableRenderer& /*renderer*/, const RenderingData& /*renderingData*/) {}
    virtual void Dispose() {}
};

}  // namespace Engine::Rendering
