#pragma once

#include "platform/engine/asset/Material.h"
#include "platform/render/RenderPass.h"

#include <memory>
#include <vector>

namespace Engine::Rendering {

class BuiltinPasses;

// The forward renderer of one renderer asset: its features and its own
// passes (shadows, opaque and transparent geometry, post-processing, the
// final blit). By default a camera draws into intermediate textures that the
// final blit or the post-processing copies to its final target.
class ScriptableRenderer {
public:
    explicit ScriptableRenderer(std::vector<std::shared_ptr<ScriptableRendererFeature>> features);
    // Disposes the features.
    ~ScriptableRenderer();
    ScriptableRenderer(const ScriptableRenderer&) = delete;
    ScriptableRenderer& operator=(const ScriptableRenderer&) = delete;

    const std::vector<std::shared_ptr<ScriptableRendererFeature>>& rendererFeatures() const noexcept {
        return mFeatures;
    }

    // The first feature of type T, or none.
    template <class T>
    std::shared_ptr<T> FindFeature() const {
        for (const auto& feature : mFeatures) {
            if (auto typed = std::dynamic_pointer_cast<T>(feature)) return typed;
        }
        return nullptr;
    }

    void EnqueuePass(ScriptableRenderPass* pass);
    // The passes of the camera being set up, in enqueue order until
    // execution sorts them.
    const std::vector<ScriptableRenderPass*>& ActiveRenderPassQueue() const noexcept { return mQueue; }

    const RenderTargetIdentifier& cameraColorTarget() const noexcept { return mColor; }
    const RenderTargetIdentifier& cameraDepthTarget() const noexcept { return mDepth; }
    // Replaces the attachments for the camera being set up.
    void ConfigureCameraTarget(const RenderTargetIdentifier& color, const RenderTargetIdentifier& depth);

    // Clears the opaque pass adds to the camera's own, and their colour.
    void SetOpaqueExtraClear(int clearFlags, const Color& color);
    // Enqueues the final blit from the current colour attachment now.
    void EnqueueFinalBlit();
    // Keeps the end of set-up from enqueueing its own final blit.
    void SuppressFinalBlit() noexcept { mFinalBlitSuppressed = true; }

    const Material& UberPostMaterial() const noexcept { return *mUber; }
    const Material& BloomMaterial() const noexcept { return *mBloom; }
    const Material& BlitMaterial() const noexcept { return *mBlit; }

    // One camera: set-up (the set-up hook, the features' passes, the
    // renderer's own), execution in event order, clean-up.
    void Setup(RenderingData& renderingData);
    void Execute(ScriptableRenderContext& context, RenderingData& renderingData);
    void FinishRendering(ScriptableRenderContext& context);

private:
    friend class BuiltinPasses;

    std::vector<std::shared_ptr<ScriptableRendererFeature>> mFeatures;
    std::vector<ScriptableRenderPass*> mQueue;
    RenderTargetIdentifier mColor;
    RenderTargetIdentifier mDepth;
    int mExtraClearFlags = ClearNone;
    Color mExtraClearColor{0, 0, 0, 1};
    bool mFinalBlitSuppressed = false;
    bool mFinalBlitQueued = false;
    bool mOwnsIntermediates = false;
    std::shared_ptr<Material> mUber;
    std::shared_ptr<Material> mBloom;
    std::shared_ptr<Material> mBlit;
    std::unique_ptr<BuiltinPasses> mPasses;
};

}  // namespace Engine::Rendering
