#pragma once

namespace EngineFramework {

// Registers the engine host's types (the framework components with their
// authored fields, the settings helper) by their full names, after the
// framework's and the engine's. Once per process; later calls do nothing.
void RegisterEngineFrameworkTypes();

}  // namespace EngineFramework
