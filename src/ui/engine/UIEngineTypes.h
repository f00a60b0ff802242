#pragma once

namespace EngineFramework {

// Registers the UI library's engine-side components by their full names,
// with their authored fields, after the UI core's and the UI layer's.
void RegisterUIEngineTypes();

}  // namespace EngineFramework
