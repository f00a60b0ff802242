#pragma once

#include <string>
#include <string_view>

namespace Framework::Asset {

// Answers which packages exist and which one holds an asset.
class IPackageHelper {
public:
    virtual ~IPackageHelper() = default;

    virtual bool GetDefaultPackageName(std::string& packageName) = 0;
    virtual bool IsValidPackageName(std::string_view packageName) = 0;
    virtual bool GetPackageVersion(std::string_view packageName, std::string& packageVersion) = 0;
    // Empty when no package holds the asset.
    virtual std::string GetPackageName(std::string_view assetName) = 0;
};

}  // namespace Framework::Asset
