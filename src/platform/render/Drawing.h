#pragma once

#include "platform/engine/asset/Material.h"
#include "platform/engine/object/Renderer.h"

#include <climits>
#include <memory>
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

struct FilteringSettings {
    RenderQueueRange renderQueueRange = RenderQueueRange::all();
    int layerMask = -1;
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
};

// Depth and stencil state overrides for a draw; none by default.
struct RenderStateBlock {
    bool overridesDepth = false;
    bool overridesStencil = false;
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
    const Material* overrideMaterial = nullptr;
    const Shader* overrideShader = nullptr;
    bool enableDynamicBatching = false;
    bool enableInstancing = true;
    // The names of the drawn renderers' objects, in draw order.
    std::vector<std::string> drawn;
};

}  // namespace Engine::Rendering
