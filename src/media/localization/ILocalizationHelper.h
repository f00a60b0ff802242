#pragma once

#include "framework/base/StringMap.h"
#include "media/localization/Language.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace Framework::Localization {

// One dictionary: key to composite format string.
using Dictionary = StringMap<std::string>;

// Reads dictionaries and knows the device language; the manager's only
// link to the engine. Main thread.
class ILocalizationHelper {
public:
    using LoadCompleted = std::function<void(std::unique_ptr<Dictionary>)>;

    virtual ~ILocalizationHelper() = default;

    virtual Language SystemLang() const = 0;
    // The asset name is already the per-language one. None when nothing
    // could be read; the manager then stores nothing.
    virtual std::unique_ptr<Dictionary> LoadConfig(std::string_view packageName, std::string_view assetName) = 0;
    // Calls `complete` once on the main thread, with none for a failed read.
    virtual void LoadConfigAsync(std::string_view packageName, std::string_view assetName,
                                 LoadCompleted complete) = 0;
    virtual void Destroy() = 0;
};

}  // namespace Framework::Localization
