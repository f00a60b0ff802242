#pragma once

namespace Engine {

// Registers the audio stand-in's types (after the engine's). Safe to call again.
void RegisterAudioTypes();

}  // namespace Engine
