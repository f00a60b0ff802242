#pragma once

namespace EngineFramework {

// The video decoder, the fallback player and the three video shaders.
void RegisterVideoTypes();

}  // namespace EngineFramework
