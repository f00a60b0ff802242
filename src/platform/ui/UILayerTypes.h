#pragma once

namespace Engine::UI {

// Registers the UI layer's components by their full names, with their
// authored fields, after the engine's own. Once per process.
void RegisterUILayerTypes();

}  // namespace Engine::UI
