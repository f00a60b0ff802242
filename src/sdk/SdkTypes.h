#pragma once

namespace EngineSdkConverter::SDK {

// Registers the SDK bridge's types with the type registry (after the
// engine's, which they derive from). Safe to call again.
void RegisterSdkTypes();

}  // namespace EngineSdkConverter::SDK
