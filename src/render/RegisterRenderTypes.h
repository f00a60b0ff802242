#pragma once

namespace Framework {

// Registers the render library's types, folder by folder. Safe to call again.
void RegisterRenderTypes();

}  // namespace Framework
