/*
 * Declares a module that turns text keys into strings, using dictionaries kept per package and
 * asset for the one language in mCurrentLanguage. The private Lookup template packs a variable
 * number of parameters into an array and hands it to LookupList, so the work behind a lookup is
 * not repeated for each parameter count. Plain and basic loads are told apart by a flag that Load,
 * LoadAsync and Record take. State of unfinished work sits apart from the finished dictionaries:
 * mLoadingAssets holds reads under way, mCallbacks the completions and mChanges the language
 * changes.
 */
#pragma once

#include "framework/base/StringMap.h"
#include "framework/event/IEventManager.h"
#include "framework/module/FrameworkModule.h"
#include "framework/utility/Text.h"
#include "media/localization/ILocalizationManager.h"

#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Framework::Localization {

// Holds the dictionaries of one language at a time, keyed by
// "package.asset" with the language-free asset name.
class LocalizationManager final : public FrameworkModule, public ILocalizationManager {
public:
    LocalizationManager();
    // Defined out of line because LanguageChange is incomplete in this header. Destroying mChanges
    // deletes LanguageChange objects, which needs the full type; a defaulted destructor here would
    // fail to compile in files that include the header. The constructor is kept out of line for
    // the same reason.
    ~LocalizationManager() override;

    int Priority() const override { return -7; }
    void Init() override;
    void InitDone() override;
    void Shutdown() override;

    Language CurrentLanguage() const override;
    void SetCurrentLanguage(Language language) override;
    bool ShowLanguageTextKey() const override { return false; }
    // The argument is dropped, so ShowLanguageTextKey keeps answering false whatever was set.
    void SetShowLanguageTextKey(bool) override {}
    // Taken by value and moved into the member, so the manager shares ownership of the helper. A
    // second call replaces the first helper, and a null pointer leaves the manager without one.
    void SetLocalizationHelper(std::shared_ptr<ILocalizationHelper> localizationHelper) override {
        mLocalizationHelper = std::move(localizationHelper);
    }
    // The device language, without the Unknown rule.
    Language CurrentSysLanguage() const;

    void LoadBasicConfig(std::string_view packageName, std::string_view assetName) override;
    void LoadBasicConfigAsync(std::string_view packageName, std::string_view assetName,
                              LoadCompleted complete) override;
    void LoadConfig(std::string_view packageName, std::string_view assetName) override;
    void LoadConfigAsync(std::string_view packageName, std::string_view assetName, LoadCompleted complete) override;
    void UnLoadConfig(std::string_view packageName, std::string_view assetName) override;
    void UnLoadConfigAsync(std::string_view packageName, std::string_view assetName,
                           LoadCompleted complete) override;

    std::string GetString(Text key) override;
    std::string GetString(Text key, Text param) override;
    std::string GetString(Text key, Text param0, Text param1) override;
    std::string GetString(Text key, Text param0, Text param1, Text param2) override;
    std::string GetString(Text key, Text param0, Text param1, Text param2, Text param3) override;
    std::string GetString(Text packageName, Text assetName, Text key, Text param0, Text param1, Text param2,
                          Text param3, Text param4) override;
    std::string GetString(Text packageName, Text assetName, Text key, Text param0, Text param1, Text param2,
                          Text param3, Text param4, Text param5) override;

    std::string GetStringByConfig(Text packageName, Text assetName, Text key) override;
    std::string GetStringByConfig(Text packageName, Text assetName, Text key, Text param) override;
    std::string GetStringByConfig(Text packageName, Text assetName, Text key, Text param0, Text param1) override;
    std::string GetStringByConfig(Text packageName, Text assetName, Text key, Text param0, Text param1,
                                  Text param2) override;
    std::string GetStringByConfig(Text packageName, Text assetName, Text key, Text param0, Text param1,
                                  Text param2, Text param3) override;
    std::string GetStringByConfig(Text packageName, Text assetName, Text key, Text param0, Text param1,
                                  Text param2, Text param3, Text param4) override;
    std::string GetStringByConfig(Text packageName, Text assetName, Text key, Text param0, Text param1,
                                  Text param2, Text param3, Text param4, Text param5) override;

private:
    class LanguageChange;
    struct Loading {
        std::string packageName;
        std::string assetName;
        std::string localizedName;  // what the read under way asked for
        bool basic = false;
    };

    ILocalizationHelper& Helper() const;
    std::string LocalizedName(std::string_view assetName) const;
    void Load(std::string_view packageName, std::string_view assetName, bool basic);
    void LoadAsync(std::string_view packageName, std::string_view assetName, LoadCompleted complete, bool basic);
    void StartRead(const std::string& fullName, Loading& loading);
    void OnLoaded(const std::string& fullName, std::unique_ptr<Dictionary> dictionary);
    void Record(std::string_view packageName, std::string_view assetName, bool basic);
    void ChangeLanguage();
    void OnChangeDone(LanguageChange* change);
    const Dictionary* Find(Text packageName, Text assetName);
    std::string LookupList(Text packageName, Text assetName, Text key, std::span<const Utility::FormatArg> args);
    template <class... P>
    std::string Lookup(Text packageName, Text assetName, Text key, const P&... params) {
        // Each parameter becomes one FormatArg in call order, so a lookup with two parameters
        // passes a span of two and one with none passes an empty span. The array is a local: the
        // span is valid until LookupList returns and must not be stored.
        const std::array<Utility::FormatArg, sizeof...(P)> args{Utility::MakeFormatArg(params)...};
        return LookupList(packageName, assetName, key, args);
    }

    StringMap<Dictionary> mDictionary;
    std::shared_ptr<ILocalizationHelper> mLocalizationHelper;
    Language mCurrentLanguage = Language::English;
    Event::IEventManager* mEventManager = nullptr;
    std::string mBasicPackageName;
    std::string mBasicAssetName;
    // The transparent comparison lets a lookup take a string_view directly, without building a
    // std::string first.
    std::map<std::string, std::vector<std::string>, std::less<>> mLoadedAssets;
    StringMap<Loading> mLoadingAssets;
    // One name maps to a list, so several callers can wait under the same name.
    StringMap<std::vector<LoadCompleted>> mCallbacks;
    std::vector<std::unique_ptr<LanguageChange>> mChanges;
    // Reads that end after a shutdown find this gone.
    std::shared_ptr<LocalizationManager*> mAlive;
    std::string mFullNameBuffer;
};

}  // namespace Framework::Localization
