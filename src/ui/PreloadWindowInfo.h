#pragma once

#include "framework/base/Type.h"

#include <string>

namespace Framework::UI {

// One entry of IUIManager::PreloadWindows. An empty package name means the
// package that holds the asset.
class PreloadWindowInfo {
public:
    PreloadWindowInfo(const Framework::Type* type, std::string packageName, std::string assetName, bool isLock)
        : mPackageName(std::move(packageName)), mAssetName(std::move(assetName)), mIsLock(isLock), mType(type) {}

    const std::string& PackageName() const noexcept { return mPackageName; }
    const std::string& AssetName() const noexcept { return mAssetName; }
    bool IsLock() const noexcept { return mIsLock; }
    const Framework::Type* Type() const noexcept { return mType; }

private:
    std::string mPackageName;
    std::string mAssetName;
    bool mIsLock;
    const Framework::Type* mType;
};

}  // namespace Framework::UI
