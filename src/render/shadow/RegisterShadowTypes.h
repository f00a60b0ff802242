#pragma once

// Registers the shadow, reflection and ghost-outline components. Safe to
// call again.
void RegisterShadowTypes();
