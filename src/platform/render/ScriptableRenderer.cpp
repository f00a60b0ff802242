/*
 * Builds and runs the queue of passes for one camera. Setup chooses the colour target, then queues
 * the features' passes and the renderer's own shadow, object, post and blit passes; Execute sorts
 * the queue by event and runs it; FinishRendering lets the same passes clean up. The calls must
 * come in that order, as they share the queue, the targets and the flag that says who took the
 * intermediate textures. Passes fill pooled command buffers or call the context's draw methods,
 * and the context applies and records both.
 */
#include "platform/render/ScriptableRenderer.h"

#include "platform/engine/services/Console.h"
#include "platform/render/Bloom.h"
#include "platform/render/PipelineHooks.h"
#include "platform/render/Volume.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>

namespace Engine::Rendering {
namespace {

// These ids are looked up once at program start; those of the bloom levels are made from formatted
// names while the post pass runs.
const int kColorAttachment = ShaderProperty::ToId("_CameraColorAttachmentA");
const int kDepthAttachment = ShaderProperty::ToId("_CameraDepthAttachment");
const int kShadowmap = ShaderProperty::ToId("_MainLightShadowmapTexture");
const int kSourceLowMip = ShaderProperty::ToId("_SourceTexLowMip");
const int kBloomTexture = ShaderProperty::ToId("_Bloom_Texture");

// An overlay camera clears depth alone, whatever its own flags say, so the colour already in the
// target stays. Skybox and solid colour clear the same buffers.
int CameraClearFlags(const CameraData& data) {
    if (data.renderType == CameraRenderType::Overlay) return ClearDepth;
    switch (data.camera->ClearFlags()) {
        case Engine::CameraClearFlags::Skybox:
        case Engine::CameraClearFlags::SolidColor: return ClearColor | ClearDepth;
        case Engine::CameraClearFlags::Depth: return ClearDepth;
        case Engine::CameraClearFlags::Nothing: return ClearNone;
    }
    return ClearNone;
}

// Draws the casters into one shadow map, split into a square tile per cascade. The map outlives
// Execute so that later passes can read it, and goes back in OnCameraCleanup.
class MainLightShadowPass final : public ScriptableRenderPass {
public:
    MainLightShadowPass() { renderPassEvent = BeforeRenderingShadows; }
    std::string PassName() const override { return "MainLightShadow"; }

    void Execute(ScriptableRenderContext& context, const RenderingData& data) override {
        const ShadowData& shadows = data.shadowData;
        // A count of 0 becomes 1 and 6 becomes 4, the most that a grid of two by two tiles can
        // hold.
        const int cascades = std::clamp(shadows.cascadeCount, 1, 4);
        const int size = shadows.mainLightShadowmapResolution;
        // At a resolution of 2048, one cascade fills the map. Two get tiles of 1024 side by side
        // in a 2048 by 1024 map, and three or four get the same tiles in a 2048 by 2048 map.
        const int slice = cascades == 1 ? size : size / 2;
        CommandBuffer* cmd = CommandBufferPool::Get("Render Main Shadowmap");
        cmd->GetTemporaryRT(kShadowmap, {size, cascades == 2 ? size / 2 : size, RenderTextureFormat::Depth, 16},
                            FilterMode::Bilinear);
        cmd->SetRenderTarget(RenderTargetIdentifier::Temporary(kShadowmap));
        cmd->ClearRenderTarget(ClearDepth, Color{0, 0, 0, 0});
        const float distance = shadows.shadowDistance;
        // Every slice shares this box. A distance of 50 spans -50 to 50 both ways, with the near
        // plane at 0.1 and the far plane at 100.
        const Matrix4x4 projection = GraphicsDevice::GPUProjectionMatrix(
            OrthographicMatrix(-distance, distance, -distance, distance, 0.1f, 2 * distance), true);
        for (int i = 0; i < cascades; ++i) {
            // Tiles fill left to right, then the next row: with 1024 tiles, slice 1 starts at
            // (1024, 0), slice 2 at (0, 1024) and slice 3 at (1024, 1024).
            const ShadowSlice s{i, (i % 2) * slice, (i / 2) * slice, slice};
            const auto& hook = PipelineHooks::GetSliceScissor();
            // With no hook, or when it returns nothing, the slice gets no scissor commands at all.
            const std::optional<Rect> scissor = hook ? hook(s) : std::nullopt;
            cmd->SetGlobalDepthBias(1.0f, 2.5f);
            cmd->SetViewport(Rect{static_cast<float>(s.offsetX), static_cast<float>(s.offsetY),
                                  static_cast<float>(s.resolution), static_cast<float>(s.resolution)});
            if (scissor) cmd->EnableScissorRect(*scissor);
            cmd->SetViewProjectionMatrices(data.cameraData.GetViewMatrix(), projection);
            // DrawShadows records at once, so the slice's state has to be executed before it.
            // Clearing then keeps this state from being run again with the next slice.
            context.ExecuteCommandBuffer(*cmd);
            cmd->Clear();
            context.DrawShadows(data.cullResults, i);
            // These resets land in the emptied buffer, so they are executed along with the next
            // slice's state, or after the loop for the last slice.
            if (scissor) cmd->DisableScissorRect();
            cmd->SetGlobalDepthBias(0.0f, 0.0f);
        }
        cmd->SetGlobalTexture(kShadowmap, RenderTargetIdentifier::Temporary(kShadowmap));
        context.ExecuteCommandBuffer(*cmd);
        CommandBufferPool::Release(cmd);
    }
    // Also called when Execute did not get as far as taking the map; the context ignores the
    // release of an id it does not hold.
    void OnCameraCleanup(CommandBuffer& cmd) override { cmd.ReleaseTemporaryRT(kShadowmap); }
};

// One class serves both object passes. Setup fills in the clear values for every camera, and only
// the opaque pass uses them, so the transparent pass keeps what was drawn before it.
class DrawObjectsPass final : public ScriptableRenderPass {
public:
    DrawObjectsPass(bool opaque, int event) : mOpaque(opaque) { renderPassEvent = event; }
    std::string PassName() const override { return mOpaque ? "DrawOpaqueObjects" : "DrawTransparentObjects"; }

    int clearFlags = ClearNone;
    Color clearColor{0, 0, 0, 1};

    void Configure(CommandBuffer&, const RenderTextureDescriptor&) override {
        if (mOpaque) ConfigureClear(clearFlags, clearColor);
    }
    void Execute(ScriptableRenderContext& context, const RenderingData& data) override {
        DrawingSettings drawing;
        drawing.shaderTags = {{"SRPDefaultUnlit"}, {"UniversalForward"}};
        drawing.sorting = mOpaque ? data.cameraData.defaultOpaqueSortFlags : SortingCriteria::CommonTransparent;
        FilteringSettings filtering;
        // The queue range divides the work between the two passes. A renderer with matching
        // materials in both ranges is drawn by both.
        filtering.renderQueueRange = mOpaque ? RenderQueueRange::opaque() : RenderQueueRange::transparent();
        context.DrawRenderers(data.cullResults, drawing, filtering);
    }

private:
    bool mOpaque;
};

// Records the bloom chain and the closing blit to the camera target in one buffer. Setup must
// point source at the camera's colour before each run. The materials belong to the renderer and
// are held by reference.
class PostProcessPass final : public ScriptableRenderPass {
public:
    PostProcessPass(Material& uber, Material& bloom) : mUber(uber), mBloom(bloom) {
        renderPassEvent = BeforeRenderingPostProcessing;
    }
    std::string PassName() const override { return "PostProcessing"; }

    RenderTargetIdentifier source;

    void Execute(ScriptableRenderContext& context, const RenderingData& data) override {
        CommandBuffer* cmd = CommandBufferPool::Get("PostProcessing");
        // The engine rebuilds the post material's keywords every frame.
        mUber.ClearKeywords();
        std::vector<int> chain;
        const Bloom* bloom = data.volumeStack ? data.volumeStack->GetComponent<Bloom>() : nullptr;
        const auto& planner = PipelineHooks::GetBloomPlanner();
        // Without the component, an active state or a planner, the chain stays empty and the
        // _BLOOM keyword stays off after the clear above.
        if (bloom && bloom->IsActive() && planner) {
            const RenderTextureDescriptor& camera = data.cameraData.cameraTargetDescriptor;
            const BloomPlan plan = planner(*bloom, camera);
            // For a 1920 by 1080 camera, half gives level 0 a size of 960 by 540, level 1 480 by
            // 270 and level 3 120 by 67. Quarter starts at 480 by 270.
            const int shift = bloom->downscale.value == BloomDownscaleMode::Quarter ? 2 : 1;
            const int width = camera.width >> shift;
            const int height = camera.height >> shift;
            for (int i = 0; i < plan.mipCount; ++i) {
                // A small camera shifts down to zero, as 4 >> 3 does, so each side is held to at
                // least one pixel.
                const RenderTextureDescriptor level{std::max(1, width >> i), std::max(1, height >> i),
                                                    RenderTextureFormat::ARGBHalf, 0};
                for (const char* prefix : {"_BloomMipDown", "_BloomMipUp"}) {
                    const int id = ShaderProperty::ToId(fmt::format("{}{}", prefix, i));
                    cmd->GetTemporaryRT(id, level, FilterMode::Bilinear);
                    chain.push_back(id);
                }
            }
            for (const BloomStep& step : plan.steps) {
                // The global must be set just before the blit that samples it, since each later
                // step with a low mip replaces it.
                if (step.lowMip) cmd->SetGlobalTexture(kSourceLowMip, Target(*step.lowMip));
                cmd->Blit(Target(step.from), Target(step.to), &mBloom, step.pass);
            }
            cmd->SetGlobalTexture(kBloomTexture, Target(plan.result));
            mUber.EnableKeyword("_BLOOM");
        }
        // Runs after the keywords are rebuilt, as an earlier change would be lost to
        // ClearKeywords, and before the blit that uses the material.
        if (const auto& hook = PipelineHooks::GetFinalPostMaterial()) hook(mUber, data);
        cmd->Blit(source, RenderTargetIdentifier::CameraTarget(), &mUber, 0);
        // The releases follow the last blit in the buffer, because that blit still reads the bloom
        // result.
        for (int id : chain) cmd->ReleaseTemporaryRT(id);
        context.ExecuteCommandBuffer(*cmd);
        CommandBufferPool::Release(cmd);
    }

private:
    // Must build the same names as the loop that takes the temporaries: level 2 of the up chain is
    // "_BloomMipUp2". A step may only name levels below the plan's mipCount, as no others are
    // taken.
    RenderTargetIdentifier Target(const BloomStep::Texture& texture) const {
        if (texture.chain == BloomStep::Chain::Source) return source;
        const char* prefix = texture.chain == BloomStep::Chain::Down ? "_BloomMipDown" : "_BloomMipUp";
        return RenderTargetIdentifier::Temporary(ShaderProperty::ToId(fmt::format("{}{}", prefix, texture.level)));
    }

    Material& mUber;
    Material& mBloom;
};

// Copies the colour target to the camera target when no post pass does so. EnqueueFinalBlit sets
// its source.
class FinalBlitPass final : public ScriptableRenderPass {
public:
    explicit FinalBlitPass(Material& blit) : mBlit(blit) { renderPassEvent = AfterRendering; }
    std::string PassName() const override { return "FinalBlit"; }

    RenderTargetIdentifier source;

    void Execute(ScriptableRenderContext& context, const RenderingData&) override {
        CommandBuffer* cmd = CommandBufferPool::Get("Final Blit Pass");
        cmd->Blit(source, RenderTargetIdentifier::CameraTarget(), &mBlit, 0);
        context.ExecuteCommandBuffer(*cmd);
        CommandBufferPool::Release(cmd);
    }

private:
    Material& mBlit;
};

}  // namespace

// The renderer keeps one set of these from camera to camera. The queue holds plain pointers to the
// members, so the object must stay at one address while it is queued.
class BuiltinPasses {
public:
    BuiltinPasses(Material& uber, Material& bloom, Material& blit)
        : opaque(true, BeforeRenderingOpaques), transparent(false, BeforeRenderingTransparents), post(uber, bloom),
          finalBlit(blit) {}

    MainLightShadowPass shadows;
    DrawObjectsPass opaque;
    DrawObjectsPass transparent;
    PostProcessPass post;
    FinalBlitPass finalBlit;
};

// The built-in passes bind references to the three materials, so those members have to be
// initialised before mPasses. Null features are tolerated here and wherever the list is walked.
ScriptableRenderer::ScriptableRenderer(std::vector<std::shared_ptr<ScriptableRendererFeature>> features)
    : mFeatures(std::move(features)),
      mUber(std::make_shared<Material>("UberPost", "Hidden/Corvel/UberPost")),
      mBloom(std::make_shared<Material>("Bloom", "Hidden/Corvel/Bloom")),
      mBlit(std::make_shared<Material>("Blit", "Hidden/Corvel/Blit")),
      mPasses(std::make_unique<BuiltinPasses>(*mUber, *mBloom, *mBlit)) {
    for (const auto& feature : mFeatures) {
        if (feature) feature->Create();
    }
}

ScriptableRenderer::~ScriptableRenderer() {
    for (const auto& feature : mFeatures) {
        if (!feature) continue;
        // An exception must not leave a destructor. Catching per feature also lets the remaining
        // ones be disposed.
        try {
            feature->Dispose();
        } catch (const std::exception& e) {
            Console::LogException(e);
        }
    }
}

// The queue does not own the pass, so the caller keeps it alive until FinishRendering is done.
// Null is ignored, and a pass added twice runs twice.
void ScriptableRenderer::EnqueuePass(ScriptableRenderPass* pass) {
    if (pass) mQueue.push_back(pass);
}

// With any colour target other than the default temporary, Execute takes no intermediate textures.
void ScriptableRenderer::ConfigureCameraTarget(const RenderTargetIdentifier& color, const RenderTargetIdentifier& depth) {
    mColor = color;
    mDepth = depth;
}

// Setup resets these values first and reads them when it prepares the opaque pass, so a call
// counts only from the setup hook or a feature's callbacks in between, and for that camera alone.
void ScriptableRenderer::SetOpaqueExtraClear(int clearFlags, const Color& color) {
    mExtraClearFlags = clearFlags;
    mExtraClearColor = color;
}

// Each call refreshes the source, so the blit copies the colour target set last, but the pass is
// queued only once.
void ScriptableRenderer::EnqueueFinalBlit() {
    mPasses->finalBlit.source = mColor;
    if (!mFinalBlitQueued) EnqueuePass(&mPasses->finalBlit);
    mFinalBlitQueued = true;
}

void ScriptableRenderer::Setup(RenderingData& data) {
    mQueue.clear();
    mColor = RenderTargetIdentifier::Temporary(kColorAttachment);
    mDepth = RenderTargetIdentifier::Temporary(kDepthAttachment);
    mExtraClearFlags = ClearNone;
    mExtraClearColor = Color{0, 0, 0, 1};
    mFinalBlitSuppressed = false;
    mFinalBlitQueued = false;
    // Runs after the defaults are set, so the targets and passes it chooses are kept.
    if (const auto& hook = PipelineHooks::GetRendererSetup()) hook(*this, data);
    // Worked out after the hook may have changed the target and before the features read the
    // camera data.
    data.cameraData.renderIntoTexture = mColor.kind != RenderTargetIdentifier::Kind::CameraTarget;

    for (const auto& feature : mFeatures) {
        if (feature && feature->isActive) feature->AddRenderPasses(*this, data);
    }
    // A second round, so that each feature is set up after all active features have added their
    // passes.
    for (const auto& feature : mFeatures) {
        if (feature && feature->isActive) feature->SetupRenderPasses(*this, data);
    }

    BuiltinPasses& passes = *mPasses;
    // An entry whose renderer is gone counts as no caster. The map is skipped with no casters, and
    // at distance zero, where the light's box would have no width.
    const bool casters = std::any_of(data.cullResults.visibleRenderers.begin(), data.cullResults.visibleRenderers.end(),
                                     [](const auto& ref) { return ref && ref->ShadowCasting(); });
    if (data.shadowData.supportsMainLightShadows && data.shadowData.shadowDistance > 0 && casters)
        EnqueuePass(&passes.shadows);
    const Color background = data.cameraData.camera->BackgroundColor();
    // The extra flags add to the camera's own: an overlay camera with an extra colour clear clears
    // both colour and depth. Any extra flag also switches the colour from the background to the
    // extra one.
    passes.opaque.clearFlags = CameraClearFlags(data.cameraData) | mExtraClearFlags;
    passes.opaque.clearColor = mExtraClearFlags != ClearNone ? mExtraClearColor : background;
    EnqueuePass(&passes.opaque);
    EnqueuePass(&passes.transparent);
    // The post pass writes the camera target itself, so the final blit is needed only without it,
    // and only when the colour went elsewhere.
    if (data.cameraData.postProcessEnabled) {
        passes.post.source = mColor;
        EnqueuePass(&passes.post);
    } else if (mColor.kind != RenderTargetIdentifier::Kind::CameraTarget && !mFinalBlitSuppressed) {
        EnqueueFinalBlit();
    }
}

void ScriptableRenderer::Execute(ScriptableRenderContext& context, RenderingData& data) {
    // The sort is stable, so passes with the same event keep their queue order, which puts those
    // of features ahead of the built-in ones.
    std::stable_sort(mQueue.begin(), mQueue.end(), [](const ScriptableRenderPass* a, const ScriptableRenderPass* b) {
        return a->renderPassEvent < b->renderPassEvent;
    });
    CommandBuffer* cmd = CommandBufferPool::Get("Setup");
    mOwnsIntermediates = false;
    // Only the default temporary is taken here; a target set through the hook belongs to someone
    // else. Colour and depth become two textures, so the colour one asks for no depth bits.
    if (mColor.kind == RenderTargetIdentifier::Kind::Temporary && mColor.nameId == kColorAttachment) {
        RenderTextureDescriptor color = data.cameraData.cameraTargetDescriptor;
        color.depthBufferBits = 0;
        RenderTextureDescriptor depth = data.cameraData.cameraTargetDescriptor;
        depth.colorFormat = RenderTextureFormat::Depth;
        cmd->GetTemporaryRT(kColorAttachment, color, FilterMode::Bilinear);
        cmd->GetTemporaryRT(kDepthAttachment, depth, FilterMode::Point);
        mOwnsIntermediates = true;
    }
    // All set-up commands are executed together before the first pass is configured, so whatever
    // one pass takes here is there for all of them.
    for (ScriptableRenderPass* pass : mQueue) {
        pass->ResetTarget();
        pass->OnCameraSetup(*cmd, data);
    }
    context.ExecuteCommandBuffer(*cmd);
    cmd->Clear();
    // A failing pass ends the camera; the buffer still goes back.
    struct Return {
        CommandBuffer* buffer;
        ~Return() { CommandBufferPool::Release(buffer); }
    } back{cmd};
    for (ScriptableRenderPass* pass : mQueue) {
        pass->Configure(*cmd, data.cameraData.cameraTargetDescriptor);
        // A pass that configured no colour target of its own draws into the camera's.
        if (pass->ConfiguredDepthTarget())
            cmd->SetRenderTarget(pass->ConfiguredTarget().value_or(mColor), *pass->ConfiguredDepthTarget());
        else
            cmd->SetRenderTarget(pass->ConfiguredTarget().value_or(mColor));
        if (pass->ConfiguredClearFlags() != ClearNone)
            cmd->ClearRenderTarget(pass->ConfiguredClearFlags(), pass->ConfiguredClearColor());
        // The target and clear must reach the context before the pass issues its own commands, and
        // the buffer must be empty again for the next pass.
        context.ExecuteCommandBuffer(*cmd);
        cmd->Clear();
        // Noted before Execute, so a pass that throws is still listed.
        context.Record().passes.push_back(pass->PassName());
        pass->Execute(context, data);
    }
}

void ScriptableRenderer::FinishRendering(ScriptableRenderContext& context) {
    CommandBuffer* cmd = CommandBufferPool::Get("Cleanup");
    // Walks the whole queue, including passes that a failure kept from running, so OnCameraCleanup
    // cannot assume that Execute was called.
    for (ScriptableRenderPass* pass : mQueue) pass->OnCameraCleanup(*cmd);
    // The flag keeps the release to textures that Execute asked for, and resetting it stops a
    // repeated call from releasing them again.
    if (mOwnsIntermediates) {
        cmd->ReleaseTemporaryRT(kColorAttachment);
        cmd->ReleaseTemporaryRT(kDepthAttachment);
        mOwnsIntermediates = false;
    }
    context.ExecuteCommandBuffer(*cmd);
    CommandBufferPool::Release(cmd);
}

}  // namespace Engine::Rendering
