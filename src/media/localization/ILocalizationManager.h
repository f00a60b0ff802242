/*
 * Declares the service that loads per-language dictionaries and looks texts up in them. A helper
 * must be set before anything is loaded, because it does the reading. One dictionary can be the
 * basic one, which GetString reads, while GetStringByConfig names its dictionary by package and
 * asset. Names are passed without a language, and the manager adds the current one when it reads.
 */
#pragma once

#include "framework/base/Delegate.h"
#include "media/localization/ILocalizationHelper.h"
#include "media/localization/Language.h"

#include <memory>
#include <string>
#include <string_view>

namespace Framework::Localization {

// The current language and the loaded dictionaries of it. Values are
// composite format strings ("{0}" ...). Main thread.
class ILocalizationManager {
public:
    static constexpr std::string_view FullName = "Framework.Localization.ILocalizationManager";
    // Comparable, so that a caller can withdraw the same callback again.
    using LoadCompleted = Delegate<void()>;
    using Text = std::string_view;

    virtual ~ILocalizationManager() = default;

    // Unknown or negative stored: the device language.
    virtual Language CurrentLanguage() const = 0;
    // A different value reloads every dictionary and then publishes
    // LanguageChangeEventArgs.
    virtual void SetCurrentLanguage(Language language) = 0;
    virtual bool ShowLanguageTextKey() const = 0;
    virtual void SetShowLanguageTextKey(bool value) = 0;
    // Loading throws while no helper is set, and so does asking for the language when the device
    // language has to be used.
    virtual void SetLocalizationHelper(std::shared_ptr<ILocalizationHelper> localizationHelper) = 0;

    // Does nothing while a basic dictionary is already recorded; unload that one first.
    virtual void LoadBasicConfig(std::string_view packageName, std::string_view assetName) = 0;
    virtual void LoadBasicConfigAsync(std::string_view packageName, std::string_view assetName,
                                      LoadCompleted complete) = 0;
    virtual void LoadConfig(std::string_view packageName, std::string_view assetName) = 0;
    // The callback also runs after a failed read, and runs within this call when the dictionary is
    // already loaded.
    virtual void LoadConfigAsync(std::string_view packageName, std::string_view assetName,
                                 LoadCompleted complete) = 0;
    virtual void UnLoadConfig(std::string_view packageName, std::string_view assetName) = 0;
    // Withdraws the given callback from a pending read, so pass the same one as when loading. It
    // is not called from here.
    virtual void UnLoadConfigAsync(std::string_view packageName, std::string_view assetName,
                                   LoadCompleted complete) = 0;

    // From the basic dictionary.
    virtual std::string GetString(Text key) = 0;
    // The parameters fill the numbered places of the value, param or param0 being "{0}". A key
    // that is not in the dictionary is returned itself, and without the dictionary the result is
    // empty.
    virtual std::string GetString(Text key, Text param) = 0;
    virtual std::string GetString(Text key, Text param0, Text param1) = 0;
    virtual std::string GetString(Text key, Text param0, Text param1, Text param2) = 0;
    virtual std::string GetString(Text key, Text param0, Text param1, Text param2, Text param3) = 0;
    // The package and asset are not used: these read the basic dictionary too.
    virtual std::string GetString(Text packageName, Text assetName, Text key, Text param0, Text param1,
                                  Text param2, Text param3, Text param4) = 0;
    virtual std::string GetString(Text packageName, Text assetName, Text key, Text param0, Text param1,
                                  Text param2, Text param3, Text param4, Text param5) = 0;

    // Returns the stored value as it is, so "{0}" stays in the text; the overloads with parameters
    // format it.
    virtual std::string GetStringByConfig(Text packageName, Text assetName, Text key) = 0;
    virtual std::string GetStringByConfig(Text packageName, Text assetName, Text key, Text param) = 0;
    virtual std::string GetStringByConfig(Text packageName, Text assetName, Text key, Text param0,
                                          Text param1) = 0;
    virtual std::string GetStringByConfig(Text packageName, Text assetName, Text key, Text param0, Text param1,
                                          Text param2) = 0;
    virtual std::string GetStringByConfig(Text packageName, Text assetName, Text key, Text param0, Text param1,
                                          Text param2, Text param3) = 0;
    virtual std::string GetStringByConfig(Text packageName, Text assetName, Text key, Text param0, Text param1,
                                          Text param2, Text param3, Text param4) = 0;
    virtual std::string GetStringByConfig(Text packageName, Text assetName, Text key, Text param0, Text param1,
                                          Text param2, Text param3, Text param4, Text param5) = 0;
};

}  // namespace Framework::Localization
