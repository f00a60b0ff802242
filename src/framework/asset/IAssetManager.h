#pragma once

#include "framework/module/IUnloadUnusedModule.h"

#include <string>
#include <string_view>

namespace Framework::Asset {

// The framework's one entry to loadable content. The asset subsystem
// declares the rest of its operations before and after the ones here.
class IAssetManager : public IUnloadUnusedModule {
public:
    static constexpr std::string_view FullName = "Framework.Asset.IAssetManager";

    // The package that holds the asset; empty when none does.
    virtual std::string GetPackageName(std::string_view assetName) = 0;
};

}  // namespace Framework::Asset
