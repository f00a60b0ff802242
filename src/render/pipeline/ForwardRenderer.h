#pragma once

#include "platform/render/CameraData.h"
#include "platform/render/ScriptableRenderer.h"

namespace RenderPipelineExtensions {

// The game's switches over the forward renderer's optimised-UI mode, in
// which a qualifying camera draws straight into its final target.
class ForwardRenderer {
public:
    // Any of them set turns the mode off for every camera. The game sets them.
    static inline bool IsNoOptimize = false;
    static inline bool IsUIBlur = false;
    static inline bool IsCustomPost = false;

    static bool IsOptimizeUI(const Engine::Rendering::CameraData& cameraData);
    // The renderer set-up of the mode, for a camera that qualifies.
    static void SetupOptimizedUI(Engine::Rendering::ScriptableRenderer& renderer,
                                 Engine::Rendering::RenderingData& renderingData);
};

}  // namespace RenderPipelineExtensions
