#pragma once

namespace EngineFramework {

// Registers the engine host's types (the framework components with their
// authored fields, the settings helper) by their full names, after the
// framework's and the engine's, and its load-time hooks: the application
// context at subsystem registration, the thread helper before the splash
// screen. Call it before the engine's first load stage runs. Once per
// process; later calls do nothing.
void RegisterEngineFrameworkTypes();

}  // namespace EngineFramework
