#pragma once

// Registers the dynamic-resolution test driver with its authored fields.
// Safe to call again.
void RegisterDynamicResolutionTypes();
