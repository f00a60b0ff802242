#pragma once

namespace Engine::Rendering {

// Registers the pipeline's components and its volume components. Safe to
// call again.
void RegisterRenderingTypes();

}  // namespace Engine::Rendering
