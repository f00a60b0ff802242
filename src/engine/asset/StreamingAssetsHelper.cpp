/*
 * Answers from memory whether a file is in the built-in list, using a map of packages that each
 * hold a map of files. The list is loaded by Init or the first query, and Reset clears it. One
 * mutex guards both the maps and the loaded flag.
 */
#include "engine/asset/StreamingAssetsHelper.h"

#include "engine/asset/GameQueryServices.h"
#include "framework/log/Log.h"

#include <mutex>

namespace EngineFramework {
namespace {

// The library may ask from its worker thread.
std::mutex gMutex;
bool _isInit = false;
std::unordered_map<std::string, StreamingAssetsHelper::PackageQuery>& Packages() {
    static std::unordered_map<std::string, StreamingAssetsHelper::PackageQuery> packages(10);
    return packages;
}

// The caller must hold gMutex. It is not recursive, so FileExists calls this function instead of
// Init.
void InitLocked() {
    if (_isInit) return;
    // Set before loading, so a missing list is not tried again at each query; until a Reset every
    // answer is then false.
    _isInit = true;
    const auto manifest = BuildinFileManifest::Load();
    if (!manifest) return;
    for (const auto& element : manifest->BuildinFiles()) {
        auto& query = Packages()[element.PackageName];
        if (!query.Elements.emplace(element.FileName, element).second) {
            Framework::Log::Warning("BuildinFileManifest lists {0} of package {1} twice; the first entry stays.",
                                    element.FileName, element.PackageName);
        }
    }
}

}  // namespace

void StreamingAssetsHelper::Init() {
    std::lock_guard lock(gMutex);
    InitLocked();
}

bool StreamingAssetsHelper::FileExists(std::string_view packageName, std::string_view fileName, std::string_view fileCRC32) {
    std::lock_guard lock(gMutex);
    InitLocked();
    const auto package = Packages().find(std::string(packageName));
    if (package == Packages().end()) return false;
    const auto file = package->second.Elements.find(std::string(fileName));
    if (file == package->second.Elements.end()) return false;
    if (!GameQueryServices::CompareFileCRC) return true;
    // Compares text, so letter case counts: 0a1b does not match 0A1B.
    return file->second.FileCRC32 == fileCRC32;
}

void StreamingAssetsHelper::Reset() {
    std::lock_guard lock(gMutex);
    _isInit = false;
    Packages().clear();
}

}  // namespace EngineFramework
