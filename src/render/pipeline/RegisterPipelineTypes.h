#pragma once

namespace RenderPipelineExtensions {

// Registers the pipeline additions' volume components and installs their
// hooks in the render pipeline: the shadow-slice scissor, the bloom chains,
// the screen effect on the post material and the optimised-UI set-up.
void RegisterPipelineTypes();

}  // namespace RenderPipelineExtensions
