#pragma once

#include "framework/base/SharedObject.h"
#include "framework/base/Type.h"
#include "framework/config/IConfigHandle.h"
#include "framework/config/IConfigHelper.h"

#include <memory>
#include <string_view>

namespace Framework::Config {

// Loads configuration tables through the installed helper, keeps each
// loaded table under "{package}.{asset}", and answers every request with a
// handle. The forms without a package name ask the asset manager which
// package holds the asset, and return none when none does. Main thread
// only.
class IConfigManager {
public:
    static constexpr std::string_view FullName = "Framework.Config.IConfigManager";

    virtual ~IConfigManager() = default;

    virtual void SetConfigHelper(std::shared_ptr<IConfigHelper> helper) = 0;

    virtual IConfigHandle* LoadConfig(const Type& type, std::string_view packageName, std::string_view assetName) = 0;
    virtual IConfigHandle* LoadConfig(const Type& type, std::string_view assetName) = 0;
    template <class T>
    IConfigHandle* LoadConfig(std::string_view packageName, std::string_view assetName) {
        return LoadConfig(TypeOf<T>(), packageName, assetName);
    }
    template <class T>
    IConfigHandle* LoadConfig(std::string_view assetName) {
        return LoadConfig(TypeOf<T>(), assetName);
    }

    virtual IConfigHandle* LoadConfigAsync(const Type& type, std::string_view packageName,
                                           std::string_view assetName) = 0;
    virtual IConfigHandle* LoadConfigAsync(const Type& type, std::string_view assetName) = 0;
    template <class T>
    IConfigHandle* LoadConfigAsync(std::string_view packageName, std::string_view assetName) {
        return LoadConfigAsync(TypeOf<T>(), packageName, assetName);
    }
    template <class T>
    IConfigHandle* LoadConfigAsync(std::string_view assetName) {
        return LoadConfigAsync(TypeOf<T>(), assetName);
    }

    // The loaded table as T; none when it is not loaded or not a T.
    template <class T>
    std::shared_ptr<T> GetConfig(std::string_view packageName, std::string_view assetName) const {
        return GetConfigObject(packageName, assetName).template As<T>();
    }
    template <class T>
    std::shared_ptr<T> GetConfig(std::string_view assetName) const {
        return GetConfigObject(assetName).template As<T>();
    }

    // Forgets a loaded table, so the next request loads it again.
    template <class T>
    void ReleaseConfig(const std::shared_ptr<T>& config) {
        ReleaseConfigObject(config);
    }

    // The untyped forms the templates use.
    virtual SharedObject GetConfigObject(std::string_view packageName, std::string_view assetName) const = 0;
    virtual SharedObject GetConfigObject(std::string_view assetName) const = 0;
    virtual void ReleaseConfigObject(const std::shared_ptr<const void>& config) = 0;
};

}  // namespace Framework::Config
