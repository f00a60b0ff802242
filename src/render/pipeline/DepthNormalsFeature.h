/*
 * Declares a renderer feature that owns a single pass together with the material and target
 * identifier it works with. Create prepares them, and AddRenderPasses copies the camera's
 * descriptor and the target into the pass, whose own overrides then use that stored state.
 */
#pragma once

#include "platform/engine/asset/Material.h"
#include "platform/engine/object/Behaviour.h"
#include "platform/render/RenderPass.h"

#include <memory>
#include <string>

// Renders the opaque scene with the depth-and-normals material into the
// global texture "_CameraDepthNormalsTexture", after the pre-passes.
class DepthNormalsFeature : public Engine::Rendering::ScriptableRendererFeature {
public:
    class DepthNormalsPass : public Engine::Rendering::ScriptableRenderPass {
    public:
        // Setup writes this over the camera's depth bits, so the target has its own depth buffer
        // whatever the camera uses.
        static constexpr int kDepthBufferBits = 32;

        DepthNormalsPass(Engine::Rendering::RenderQueueRange queueRange, int layerMask,
                         std::shared_ptr<Engine::Material> material);

        Engine::Rendering::RenderTargetIdentifier depthAttachmentHandle;
        // Filled by Setup and read by Configure; the descriptor handed to Configure is ignored.
        Engine::RenderTextureDescriptor descriptor;
        std::shared_ptr<Engine::Material> depthNormalsMaterial;
        Engine::Rendering::FilteringSettings m_FilteringSettings;
        std::string m_ProfilerTag = "DepthNormals Prepass";
        // Objects are picked by this tag, though their own shader is not what draws them.
        Engine::Rendering::ShaderTagId m_ShaderTagId{"DepthOnly"};

        void Setup(const Engine::RenderTextureDescriptor& baseDescriptor,
                   const Engine::Rendering::RenderTargetIdentifier& handle);

        std::string PassName() const override { return m_ProfilerTag; }
        void Configure(Engine::Rendering::CommandBuffer& cmd,
                       const Engine::RenderTextureDescriptor& cameraTextureDescriptor) override;
        void Execute(Engine::Rendering::ScriptableRenderContext& context,
                     const Engine::Rendering::RenderingData& data) override;
        void OnCameraCleanup(Engine::Rendering::CommandBuffer& cmd) override;

    private:
        // True from Configure until the temporary target is released.
        bool mHoldsTemporary = false;
    };

    // Null until Create succeeds, and again if a later Create finds no shader.
    std::unique_ptr<DepthNormalsPass> depthNormalsPass;
    Engine::Rendering::RenderTargetIdentifier depthNormalsTexture;
    // Shared with the pass, which holds its own reference.
    std::shared_ptr<Engine::Material> depthNormalsMaterial;

    void Create() override;
    void AddRenderPasses(Engine::Rendering::ScriptableRenderer& renderer,
                         Engine::Rendering::RenderingData& renderingData) override;
};

// Marks objects whose normals are drawn; no behaviour of its own.
class DrawNormals : public Engine::Behaviour {};
