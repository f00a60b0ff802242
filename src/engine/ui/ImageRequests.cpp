/*
 * Settles which package a request goes to and runs the callbacks of a finished load.
 */
#include "engine/ui/ImageRequests.h"

namespace EngineFramework {

std::string ImageRequests::PackageFor(Framework::Asset::IAssetManager& assets, std::string& packageName,
                                      bool& packageResolved, std::string_view assetName) {
    // A passed "ui" stays "ui"; a "ui" that was looked up may become "maps" for the next asset.
    if (!packageName.empty() && !packageResolved) return packageName;
    std::string found = assets.GetPackageName(assetName);
    // A failed lookup leaves the remembered package and its flag unchanged.
    if (found.empty()) return found;
    packageName = found;
    packageResolved = true;
    return found;
}

void ImageRequests::RunWaiting() {
    // A callback may start the next load, which forgets what waits.
    std::vector<Complete> waiting = std::move(mWaiting);
    mWaiting.clear();
    for (const Complete& complete : waiting) complete();
}

}  // namespace EngineFramework
