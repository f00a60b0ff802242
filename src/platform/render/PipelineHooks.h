#pragma once

#include "platform/engine/asset/Material.h"
#include "platform/engine/asset/RenderTexture.h"
#include "platform/engine/math/Rect.h"
#include "platform/render/CameraData.h"

#include <functional>
#include <optional>
#include <vector>

namespace Engine::Rendering {

class Bloom;
class ScriptableRenderer;

// One slice of the main light's shadow map, in pixels of the map.
struct ShadowSlice {
    int index = 0;
    int offsetX = 0;
    int offsetY = 0;
    int resolution = 0;
};

// The blits of one bloom: textures of the down and up chains by level.
struct BloomStep {
    enum class Chain { Source, Down, Up };
    struct Texture {
        Chain chain = Chain::Source;
        int level = 0;
        bool operator==(const Texture&) const = default;
    };
    Texture from;
    Texture to;
    int pass = 0;
    // Set as "_SourceTexLowMip" before the blit.
    std::optional<Texture> lowMip;
    bool operator==(const BloomStep&) const = default;
};

struct BloomPlan {
    int mipCount = 0;
    std::vector<BloomStep> steps;
    // What "_Bloom_Texture" shows.
    BloomStep::Texture result{BloomStep::Chain::Up, 0};
};

// Where the render library changes what the pipeline does. Each is empty
// until installed; the pipeline then does without it (no scissor, no bloom,
// the post material as it is, the renderer's own set-up).
class PipelineHooks {
public:
    using SliceScissor = std::function<std::optional<Rect>(const ShadowSlice&)>;
    using BloomPlanner = std::function<BloomPlan(const Bloom&, const RenderTextureDescriptor&)>;
    using FinalPostMaterial = std::function<void(Material&, const RenderingData&)>;
    using RendererSetup = std::function<void(ScriptableRenderer&, RenderingData&)>;

    static void SetSliceScissor(SliceScissor hook);
    static void SetBloomPlanner(BloomPlanner hook);
    static void SetFinalPostMaterial(FinalPostMaterial hook);
    static void SetRendererSetup(RendererSetup hook);
    static const SliceScissor& GetSliceScissor();
    static const BloomPlanner& GetBloomPlanner();
    static const FinalPostMaterial& GetFinalPostMaterial();
    static const RendererSetup& GetRendererSetup();
    static void Reset();
};

}  // namespace Engine::Rendering
