#pragma once

// Registers the scene renderer's types and installs its pipeline hooks, one
// folder after another. Safe to call again.
void RegisterRenderTypes();
