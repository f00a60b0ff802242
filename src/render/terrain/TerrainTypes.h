#pragma once

namespace Corvel::SceneRenderer {

// Registers the tile terrains' components and parameter asset by name.
// Safe to call again.
void RegisterTerrainTypes();

}  // namespace Corvel::SceneRenderer
