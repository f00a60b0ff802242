#pragma once

namespace Framework {

// Registers the media library's types (after the framework's). Safe to call again.
void RegisterMediaTypes();

}  // namespace Framework
