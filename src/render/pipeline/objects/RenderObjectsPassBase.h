#pragma once

#include "platform/engine/asset/Material.h"
#include "platform/render/CommandBuffer.h"
#include "platform/render/RenderPass.h"
#include "render/pipeline/post/FilterSettings.h"

#include <memory>
#include <string>
#include <vector>

namespace RenderPipelineExtensions {

enum class OverrideMaterialMode { None = 0, Material = 1, Shader = 2 };

// The stencil override authored beside a render-objects feature.
struct StencilStateData {
    bool overrideStencilState = false;
    int stencilReference = 0;
    Engine::Rendering::CompareFunction stencilCompareFunction = Engine::Rendering::CompareFunction::Always;
    Engine::Rendering::StencilOp passOperation = Engine::Rendering::StencilOp::Keep;
    Engine::Rendering::StencilOp failOperation = Engine::Rendering::StencilOp::Keep;
    Engine::Rendering::StencilOp zFailOperation = Engine::Rendering::StencilOp::Keep;
};

// What every render-objects feature authors, in order; each feature adds
// its own fields after these.
struct RenderObjectsSettingsBase {
    std::string passTag = "RenderObjectsFeature";
    int Event = Engine::Rendering::AfterRenderingOpaques;
    FilterSettings filterSettings;
    std::shared_ptr<Engine::Material> overrideMaterial;
    int overrideMaterialPassIndex = 0;
    std::shared_ptr<const Engine::Shader> overrideShader;
    int overrideShaderPassIndex = 0;
    OverrideMaterialMode overrideMode = OverrideMaterialMode::Material;
    bool overrideDepthState = false;
    Engine::Rendering::CompareFunction depthCompareFunction = Engine::Rendering::CompareFunction::LessEqual;
    bool enableWrite = true;
    StencilStateData stencilSettings;
};

// The pass tags drawn when a feature names none: the unlit and forward
// passes and the ten custom forward layers.
std::vector<Engine::Rendering::ShaderTagId> ForwardLayerTags(const std::vector<std::string>& passNames);

// A pooled buffer that is executed into the context and given back however
// the pass leaves, so a failed draw still closes its samples.
class PooledCommands {
public:
    PooledCommands(Engine::Rendering::ScriptableRenderContext& context, std::string_view name);
    ~PooledCommands();
    PooledCommands(const PooledCommands&) = delete;
    PooledCommands& operator=(const PooledCommands&) = delete;

    Engine::Rendering::CommandBuffer* get() const noexcept { return mBuffer; }
    Engine::Rendering::CommandBuffer* operator->() const noexcept { return mBuffer; }
    // Executes what is recorded so far and empties the buffer.
    void Flush();

private:
    Engine::Rendering::ScriptableRenderContext& mContext;
    Engine::Rendering::CommandBuffer* mBuffer;
};

// The camera's own view and GPU projection, for putting them back.
void SetCameraMatrices(Engine::Rendering::CommandBuffer& cmd, const Engine::Rendering::CameraData& camera);
// A perspective of the camera's pixel rect in GPU form; false for a rect
// without height (no aspect).
bool OverrideProjection(const Engine::Rendering::CameraData& camera, float fieldOfView, float zNear, float zFar,
                        Engine::Matrix4x4& gpuProjection);

inline constexpr const char* kStereoOverrideWarning =
    "RenderObjects pass is configured to override camera matrices. While rendering in stereo camera matrices "
    "cannot be overridden.";

// What the render-objects passes share: the filter, the tags, the material
// and shader overrides and the depth and stencil state block.
class RenderObjectsPassBase : public Engine::Rendering::ScriptableRenderPass {
public:
    RenderObjectsPassBase(const std::string& profilerTag, int event, std::vector<Engine::Rendering::ShaderTagId> tags,
                          ::RenderPipelineExtensions::RenderQueueType queueType, int layerMask);

    ::RenderPipelineExtensions::RenderQueueType renderQueueType;
    Engine::Rendering::FilteringSettings m_FilteringSettings;
    Engine::Rendering::ProfilingSampler m_ProfilingSampler;
    std::shared_ptr<Engine::Material> overrideMaterial;
    int overrideMaterialPassIndex = 0;
    std::shared_ptr<const Engine::Shader> overrideShader;
    int overrideShaderPassIndex = 0;
    std::vector<Engine::Rendering::ShaderTagId> m_ShaderTagIdList;
    Engine::Rendering::RenderStateBlock m_RenderStateBlock;

    void SetDetphState(bool writeEnabled, Engine::Rendering::CompareFunction function);
    void SetStencilState(int reference, Engine::Rendering::CompareFunction compareFunction,
                         Engine::Rendering::StencilOp passOp, Engine::Rendering::StencilOp failOp,
                         Engine::Rendering::StencilOp zFailOp);

protected:
    Engine::Rendering::DrawingSettings Drawing(const Engine::Rendering::CameraData& camera) const;
};

// Applies the authored overrides of a render-objects feature to its pass.
inline void ApplyObjectSettings(RenderObjectsPassBase& pass, const RenderObjectsSettingsBase& settings) {
    pass.overrideMaterial.reset();
    pass.overrideShader.reset();
    pass.overrideMaterialPassIndex = 0;
    pass.overrideShaderPassIndex = 0;
    if (settings.overrideMode == OverrideMaterialMode::Shader) {
        pass.overrideShader = settings.overrideShader;
        pass.overrideShaderPassIndex = settings.overrideShaderPassIndex;
    } else if (settings.overrideMode == OverrideMaterialMode::Material) {
        pass.overrideMaterial = settings.overrideMaterial;
        pass.overrideMaterialPassIndex = settings.overrideMaterialPassIndex;
    }
    if (settings.overrideDepthState) pass.SetDetphState(settings.enableWrite, settings.depthCompareFunction);
    const StencilStateData& stencil = settings.stencilSettings;
    if (stencil.overrideStencilState)
        pass.SetStencilState(stencil.stencilReference, stencil.stencilCompareFunction, stencil.passOperation,
                             stencil.failOperation, stencil.zFailOperation);
}

}  // namespace RenderPipelineExtensions
