#pragma once

#include "framework/asset/IAssetManager.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace EngineFramework {

// What the image controls share about a request's package and callbacks.
class ImageRequests {
public:
    using Complete = std::function<void()>;

    // The package of a request that names none: an authored or passed
    // package stays; one this control looked up is looked up again for each
    // asset, since the next asset may live elsewhere. Empty when no package
    // holds the asset.
    static std::string PackageFor(Framework::Asset::IAssetManager& assets, std::string& packageName,
                                  bool& packageResolved, std::string_view assetName);

    // The callbacks of the running asynchronous load, run once it completes.
    void Wait(Complete complete) {
        if (complete) mWaiting.push_back(std::move(complete));
    }
    void RunWaiting();
    // A superseded load's callbacks never run.
    void Forget() { mWaiting.clear(); }

private:
    std::vector<Complete> mWaiting;
};

}  // namespace EngineFramework
