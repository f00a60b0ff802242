/*
 * Reads the list of built-in content files from a data resource and converts the package library's
 * entries into this layer's own element type.
 */
#include "engine/asset/BuildinFileManifest.h"

#include "framework/log/Log.h"
#include "platform/engine/services/storage/BuiltinResources.h"
#include "platform/packages/Manifest.h"

namespace EngineFramework {

std::shared_ptr<const BuildinFileManifest> BuildinFileManifest::Load() {
    try {
        const auto asset = Engine::BuiltinResources::LoadDataAsset("BuildinFileManifest");
        if (!asset) return nullptr;
        // One reader for the list, with its caps and name checks.
        std::vector<Element> files;
        // The parser takes text, so the loaded data is dumped back to a string first. The entries
        // are taken by mutable reference to let their strings be moved out.
        for (auto& f : Packages::ParseBuiltinList(asset->Data().dump(), "BuildinFileManifest")) {
            files.push_back({std::move(f.packageName), std::move(f.fileName), std::move(f.fileCrc32)});
        }
        return std::make_shared<BuildinFileManifest>(std::move(files));
    } catch (const std::exception& e) {
        // A throw part way through also discards the entries gathered so far, so callers get the
        // full list or none.
        Framework::Log::Error("BuildinFileManifest is unreadable: {0}", std::string(e.what()));
        return nullptr;
    }
}

}  // namespace EngineFramework
