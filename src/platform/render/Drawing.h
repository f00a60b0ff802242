#pragma once

#include "platform/engine/asset/Material.h"
#include "platform/engine/object/Renderer.h"

#include <climits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Engine::Rendering {

// A pass's light-mode tag, by name.
struct ShaderTagId {
    std::string name;
    bool operator==(const ShaderTagId&) const = default;
};

struct RenderQueueRange {
    int lowerBound = 0;
    int upperBound = 5000;

    static constexpr RenderQueueRange opaque() { return {0, 2500}; }
    static constexpr RenderQueueRange transparent() { return {2501, 5000}; }
    static constexpr RenderQueueRange all() { return {0, 5000}; }
    bool Contains(int queue) const noexcept { return queue >= lowerBound && queue <= upperBound; }
    bool operator==(const RenderQueueRange&) const = default;
};

// The engine's sort flags, as their combined values.
enum class SortingCriteria : int { None = 0, CommonOpaque = 59, CommonTransparent = 23 };

// Sorting-layer values a draw takes, inclusive.
struct SortingLayerRange {
    short lowerBound = -32768;
    short upperBound = 32767;

    static constexpr SortingLayerRange all() { return {}; }
    bool Contains(int value) const noexcept { return value >= lowerBound && value <= upperBound; }
    bool operator==(const SortingLayerRange&) const = default;
};

struct FilteringSettings {
    RenderQueueRange renderQueueRange = RenderQueueRange::all();
    int layerMask = -1;
    unsigned renderingLayerMask = 0xFFFFFFFFu;
    SortingLayerRange sortingLayerRange = SortingLayerRange::all();
    bool excludeMotionVectorObjects = false;
};

// What the engine hands each drawn object's shader, as flags.
enum PerObjectData : int {
    PerObjectNone = 0,
    PerObjectLightProbe = 1,
    PerObjectReflectionProbes = 2,
    PerObjectLightmaps = 8,
    PerObjectLightData = 16,
    PerObjectMotionVectors = 32,
    PerObjectLightIndices = 64,
};

struct DrawingSettings {
    std::vector<ShaderTagId> shaderTags;
    SortingCriteria sorting = SortingCriteria::CommonOpaque;
    std::shared_ptr<Material> overrideMaterial;
    int overrideMaterialPassIndex = 0;
    std::shared_ptr<const Shader> overrideShader;
    int overrideShaderPassIndex = 0;
    bool enableDynamicBatching = false;
    bool enableInstancing = true;
    int perObjectData = PerObjectNone;
};

enum class CompareFunction : int {
    Disabled = 0, Never = 1, Less = 2, Equal = 3, LessEqual = 4, Greater = 5, NotEqual = 6, GreaterEqual = 7, Always = 8
};
enum class StencilOp : int { Keep = 0, Zero = 1, Replace = 2, IncrementSaturate = 3, DecrementSaturate = 4,
                             Invert = 5, IncrementWrap = 6, DecrementWrap = 7 };

// Which parts of a state block a draw takes instead of the shader's.
enum RenderStateMask : int { RenderStateNothing = 0, RenderStateBlend = 1, RenderStateRaster = 2,
                             RenderStateDepth = 4, RenderStateStencil = 8 };

struct DepthState {
    bool writeEnabled = true;
    CompareFunction compareFunction = CompareFunction::Less;
    bool operator==(const DepthState&) const = default;
};

struct StencilState {
    bool enabled = false;
    unsigned char readMask = 255;
    unsigned char writeMask = 255;
    CompareFunction compareFunction = CompareFunction::Always;
    StencilOp passOperation = StencilOp::Keep;
    StencilOp failOperation = StencilOp::Keep;
    StencilOp zFailOperation = StencilOp::Keep;
    bool operator==(const StencilState&) const = default;
};

// Depth and stencil state overrides for a draw; none by default.
struct RenderStateBlock {
    int mask = RenderStateNothing;
    DepthState depthState;
    StencilState stencilState;
    int stencilReference = 0;
    bool operator==(const RenderStateBlock&) const = default;
};

// What culling left visible: enabled renderers of active objects.
struct CullingResults {
    std::vector<WeakRef<Renderer>> visibleRenderers;
};

// One recorded draw of renderers: what was asked and what it selected.
struct DrawRecord {
    std::vector<std::string> shaderTags;
    SortingCriteria sorting = SortingCriteria::CommonOpaque;
    RenderQueueRange renderQueueRange;
    int layerMask = -1;
    SortingLayerRange sortingLayerRange;
    const Material* overrideMaterial = nullptr;
    int overrideMaterialPassIndex = 0;
    const Shader* overrideShader = nullptr;
    int overrideShaderPassIndex = 0;
    bool enableDynamicBatching = false;
    bool enableInstancing = true;
    int perObjectData = PerObjectNone;
    // The state block passed, if any.
    std::optional<RenderStateBlock> stateBlock;
    // The names of the drawn renderers' objects, in draw order.
    std::vector<std::string> drawn;
};

}  // namespace Engine::Rendering
