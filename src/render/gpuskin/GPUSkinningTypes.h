#pragma once

namespace Framework::GPUSkinning {

// Registers the GPU skinning types (after the engine's). Safe to call again.
void RegisterGPUSkinningTypes();

}  // namespace Framework::GPUSkinning
