#pragma once

#include "framework/base/Delegate.h"
#include "framework/base/SharedObject.h"
#include "framework/base/Type.h"

#include <string_view>

namespace Framework::Config {

// Builds configuration tables from content assets. A table that should
// resolve references derives from Framework::Object and IConfigTable.
class IConfigHelper {
public:
    using SuccessCallback = Delegate<void(std::string_view packageName, std::string_view assetName, const SharedObject& data)>;
    using FailureCallback = Delegate<void(std::string_view packageName, std::string_view assetName, std::string_view error)>;

    virtual ~IConfigHelper() = default;

    // The table of `type`; raises when it cannot be loaded.
    virtual SharedObject LoadConfig(const Type& type, std::string_view packageName, std::string_view assetName) = 0;
    // Loads and later calls exactly one of the callbacks, on the main thread.
    virtual void LoadConfigAsync(const Type& type, std::string_view packageName, std::string_view assetName,
                                 SuccessCallback success, FailureCallback failure) = 0;
    // After it returns no callback of an earlier load may come.
    virtual void Destroy() = 0;
};

}  // namespace Framework::Config
