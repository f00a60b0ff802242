#pragma once

namespace Framework {

// Registers the gameplay library's types by their full names, after the
// engine host's, so configurations and nodes are made by name. Once per
// process; later calls do nothing.
void RegisterGameplayTypes();

}  // namespace Framework
