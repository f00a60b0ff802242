#pragma once

namespace Engine {

// Registers the engine's own types (components by their full names, with
// their authored fields) with the type registry. Safe to call again.
void RegisterEngineTypes();

}  // namespace Engine
