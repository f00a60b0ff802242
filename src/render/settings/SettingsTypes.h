#pragma once

namespace Extension::SceneBake {

// Registers the render-settings behaviours with their authored fields. Safe
// to call again.
void RegisterSettingsTypes();

}  // namespace Extension::SceneBake
