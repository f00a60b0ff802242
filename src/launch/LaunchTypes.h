#pragma once

namespace Corvel {

// Registers the launch library's types (and those it builds on) once.
void RegisterLaunchTypes();

}  // namespace Corvel
