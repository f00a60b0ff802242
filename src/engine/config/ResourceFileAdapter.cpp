/*
 * Reads a built-in text asset into a string; a missing asset gives the same empty string as an
 * empty one.
 */
#include "engine/config/ResourceFileAdapter.h"

#include "platform/engine/services/storage/BuiltinResources.h"

namespace EngineFramework {

std::string ResourceFileAdapter::ReadFile(std::string_view path) {
    auto asset = Engine::BuiltinResources::LoadTextAsset(path);
    return asset ? std::string(asset->Text()) : std::string();
}

}  // namespace EngineFramework
