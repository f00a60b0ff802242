/*
 * Holds the shared parts of the render-objects passes: default shader tags, a pooled command
 * buffer tied to a scope, camera matrix helpers, and a base class that gathers filter, overrides
 * and render state. A derived pass gets its draw settings from Drawing and passes them to the
 * context with the filter and the state block. Matrix changes recorded in a PooledCommands need a
 * Flush before such a draw to affect it.
 */
#include "render/pipeline/objects/RenderObjectsPassBase.h"

#include "platform/render/ScriptableRenderContext.h"

namespace RenderPipelineExtensions {

using namespace Engine::Rendering;

// Given names replace the defaults rather than add to them. An empty list yields 13 tags: three
// standard ones and UniversalForwardLayer1 to UniversalForwardLayer10.
std::vector<ShaderTagId> ForwardLayerTags(const std::vector<std::string>& passNames) {
    std::vector<ShaderTagId> tags;
    if (!passNames.empty()) {
        for (const std::string& name : passNames) tags.push_back(ShaderTagId{name});
        return tags;
    }
    tags = {{"SRPDefaultUnlit"}, {"UniversalForward"}, {"UniversalForwardOnly"}};
    for (int layer = 1; layer <= 10; ++layer) tags.push_back(ShaderTagId{"UniversalForwardLayer" + std::to_string(layer)});
    return tags;
}

PooledCommands::PooledCommands(ScriptableRenderContext& context, std::string_view name)
    : mContext(context), mBuffer(CommandBufferPool::Get(name)) {}

// Executes whatever was recorded since the last Flush, so commands for after the draw can simply
// be left in the buffer. The context is held by reference and must outlive this object.
PooledCommands::~PooledCommands() {
    mContext.ExecuteCommandBuffer(*mBuffer);
    CommandBufferPool::Release(mBuffer);
}

void PooledCommands::Flush() {
    mContext.ExecuteCommandBuffer(*mBuffer);
    // Without this, the next Flush or the destructor would run the same commands again.
    mBuffer->Clear();
}

void SetCameraMatrices(CommandBuffer& cmd, const CameraData& camera) {
    cmd.SetViewProjectionMatrices(camera.GetViewMatrix(), camera.GetGPUProjectionMatrix());
}

// The aspect is width over height, so 1920 x 1080 gives about 1.78. On false, gpuProjection is
// left untouched and the caller must not use it.
bool OverrideProjection(const CameraData& camera, float fieldOfView, float zNear, float zFar,
                        Engine::Matrix4x4& gpuProjection) {
    const Engine::Rect& rect = camera.pixelRect;
    if (rect.height == 0) return false;
    gpuProjection = GraphicsDevice::GPUProjectionMatrix(PerspectiveMatrix(fieldOfView, rect.width / rect.height, zNear, zFar),
                                                        camera.IsCameraProjectionMatrixFlipped());
    return true;
}

// The queue type is used twice: here to build the filter, and later in Drawing to choose the
// sorting.
RenderObjectsPassBase::RenderObjectsPassBase(const std::string& profilerTag, int event, std::vector<ShaderTagId> tags,
                                             ::RenderPipelineExtensions::RenderQueueType queueType, int layerMask)
    : renderQueueType(queueType),
      m_FilteringSettings(MakeFiltering(queueType, layerMask)),
      m_ProfilingSampler(profilerTag),
      m_ShaderTagIdList(std::move(tags)) {
    renderPassEvent = event;
}

void RenderObjectsPassBase::SetDetphState(bool writeEnabled, CompareFunction function) {
    // The mask bit marks the depth state as overridden. It is OR-ed in so that a stencil override
    // set earlier stays active.
    m_RenderStateBlock.mask |= RenderStateDepth;
    m_RenderStateBlock.depthState = DepthState{writeEnabled, function};
}

void RenderObjectsPassBase::SetStencilState(int reference, CompareFunction compareFunction, StencilOp passOp,
                                            StencilOp failOp, StencilOp zFailOp) {
    StencilState stencil;
    stencil.enabled = true;
    stencil.compareFunction = compareFunction;
    stencil.passOperation = passOp;
    stencil.failOperation = failOp;
    stencil.zFailOperation = zFailOp;
    m_RenderStateBlock.mask |= RenderStateStencil;
    // The reference value lives in the block itself, beside the stencil state rather than inside
    // it.
    m_RenderStateBlock.stencilReference = reference;
    m_RenderStateBlock.stencilState = stencil;
}

// Built afresh from the current fields, so overrides changed after construction count at the next
// draw. ApplyObjectSettings clears both overrides and then sets at most one, the material or the
// shader.
DrawingSettings RenderObjectsPassBase::Drawing(const CameraData& camera) const {
    DrawingSettings drawing;
    drawing.shaderTags = m_ShaderTagIdList;
    drawing.sorting = SortingFor(renderQueueType, camera.defaultOpaqueSortFlags);
    drawing.overrideMaterial = overrideMaterial;
    drawing.overrideMaterialPassIndex = overrideMaterialPassIndex;
    drawing.overrideShader = overrideShader;
    drawing.overrideShaderPassIndex = overrideShaderPassIndex;
    return drawing;
}

}  // namespace RenderPipelineExtensions
