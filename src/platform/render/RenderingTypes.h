#pragma once

namespace Engine::Rendering {

// Registers the pipeline's components and its volume components. Safe to
// call again.
void RegisterRenderingTypes();
// Registers the shaders the engine itself ships (found by name); again
// replaces them. Called by RegisterRenderingTypes.
void RegisterBuiltinShaders();

}  // namespace Engine::Rendering
