/*
 * Keeps the loaded dictionaries of the current language in mDictionary and answers text lookups
 * from them. Load reads at once, while LoadAsync queues the caller and shares one read per
 * dictionary, which OnLoaded finishes. What was loaded is recorded by plain name, so that
 * ChangeLanguage can read all of it again and publish one event after the last reload. Init comes
 * before any load and a helper must be set, while Shutdown drops everything and cuts off reads
 * still under way.
 */
#include "media/localization/LocalizationManager.h"

#include "framework/base/Exceptions.h"
#include "framework/base/Utf.h"
#include "framework/module/FrameworkManager.h"
#include "media/localization/LanguageChangeEventArgs.h"

#include <algorithm>
#include <array>
#include <utility>

namespace Framework::Localization {

// One language change: counts its reloads and publishes once all are in.
class LocalizationManager::LanguageChange {
public:
    // The total must equal the number of LoadAsync calls that are given this object's callback;
    // with a larger one the change would never finish.
    LanguageChange(LocalizationManager& owner, int total) : mOwner(owner), mTotal(total) {}
    // The callback holds this object's address, so the object must neither move nor die before the
    // last reload; mChanges keeps it on the heap for that.
    LoadCompleted Callback() { return LoadCompleted::Bind<&LanguageChange::OnReloaded>(this); }

private:
    void OnReloaded() {
        if (++mCount == mTotal) mOwner.OnChangeDone(this);  // destroys this
    }

    LocalizationManager& mOwner;
    int mTotal;
    int mCount = 0;
};

// Constructor and destructor are defined here, where LanguageChange is complete, because the
// unique_ptr elements of mChanges need that to delete it.
LocalizationManager::LocalizationManager() = default;
LocalizationManager::~LocalizationManager() = default;

void LocalizationManager::Init() {
    mBasicPackageName.clear();
    mBasicAssetName.clear();
    mCurrentLanguage = Language::English;
    mDictionary.clear();
    mLoadedAssets.clear();
    mLoadingAssets.clear();
    mCallbacks.clear();
    mChanges.clear();
    // Read callbacks hold this token weakly. A new one makes the results of reads begun before
    // this Init expire.
    mAlive = std::make_shared<LocalizationManager*>(this);
}

void LocalizationManager::InitDone() { mEventManager = FrameworkManager::GetManager<Event::IEventManager>(); }

void LocalizationManager::Shutdown() {
    if (mLocalizationHelper) mLocalizationHelper->Destroy();
    mLocalizationHelper = nullptr;
    mEventManager = nullptr;
    // Without the token a read that finishes late finds no owner and does nothing. The callers
    // still waiting are dropped below without being called.
    mAlive = nullptr;
    mDictionary.clear();
    mBasicPackageName.clear();
    mBasicAssetName.clear();
    mLoadedAssets.clear();
    mLoadingAssets.clear();
    mCallbacks.clear();
    mChanges.clear();
}

ILocalizationHelper& LocalizationManager::Helper() const {
    if (!mLocalizationHelper) throw FrameworkException("You must set localization manager helper first.");
    return *mLocalizationHelper;
}

Language LocalizationManager::CurrentLanguage() const {
    // Only this case needs the helper; a named language is returned even without one.
    if (mCurrentLanguage == Language::Unknown || static_cast<std::int32_t>(mCurrentLanguage) < 0) {
        return Helper().SystemLang();
    }
    return mCurrentLanguage;
}

Language LocalizationManager::CurrentSysLanguage() const { return Helper().SystemLang(); }

void LocalizationManager::SetCurrentLanguage(Language language) {
    // Compares the stored value, not the resolved one: going from Unknown to English reloads even
    // on an English device.
    if (language == mCurrentLanguage) return;
    // Cleared at once, so lookups return empty text until the reloads arrive. It also makes
    // LoadAsync read again instead of finding the old language's entries.
    mDictionary.clear();
    mCurrentLanguage = language;
    ChangeLanguage();
}

std::string LocalizationManager::LocalizedName(std::string_view assetName) const {
    Helper();
    return LocalizedAssetName(assetName, CurrentLanguage());
}

void LocalizationManager::Record(std::string_view packageName, std::string_view assetName, bool basic) {
    if (basic) {
        mBasicPackageName = packageName;
        mBasicAssetName = assetName;
        return;
    }
    auto found = mLoadedAssets.find(packageName);
    if (found == mLoadedAssets.end()) found = mLoadedAssets.emplace(std::string(packageName), std::vector<std::string>{}).first;
    auto& assets = found->second;
    // Each asset is listed once, because UnLoadConfig erases a single entry and a second would
    // bring the dictionary back at the next language change.
    if (std::find(assets.begin(), assets.end(), assetName) == assets.end()) assets.emplace_back(assetName);
}

void LocalizationManager::Load(std::string_view packageName, std::string_view assetName, bool basic) {
    // Throws before anything is recorded when there is no helper.
    Helper();
    // The key has no language in it, "package.asset", so a dictionary is found under the same key
    // in every language; only the name given to the helper is localized.
    std::string fullName = Utility::Text::Format("{0}.{1}", packageName, assetName);
    if (mDictionary.contains(fullName)) return;
    // Recorded before the read, so a dictionary that could not be read is tried again at the next
    // language change.
    Record(packageName, assetName, basic);
    std::unique_ptr<Dictionary> dictionary = mLocalizationHelper->LoadConfig(packageName, LocalizedName(assetName));
    // A pending read of the same dictionary may have been stored meanwhile; the first stays.
    if (dictionary) mDictionary.emplace(std::move(fullName), std::move(*dictionary));
}

void LocalizationManager::LoadAsync(std::string_view packageName, std::string_view assetName, LoadCompleted complete,
                                    bool basic) {
    Helper();
    std::string fullName = Utility::Text::Format("{0}.{1}", packageName, assetName);
    if (mDictionary.contains(fullName)) {
        // Already loaded: the caller is answered inside this call, before LoadAsync returns.
        if (complete) complete();
        return;
    }
    // An empty callback still counts as a waiting caller.
    mCallbacks[fullName].push_back(complete);
    // A read is already under way; this caller just waits for it with the others.
    if (mLoadingAssets.contains(fullName)) return;
    auto& loading = mLoadingAssets[fullName];
    // Keeps the name that is really being read, which OnLoaded compares with the one for the
    // language current by then.
    loading = Loading{std::string(packageName), std::string(assetName), LocalizedName(assetName), basic};
    try {
        StartRead(fullName, loading);
    } catch (...) {
        // A read that never started must not leave its callers waiting for ever.
        mLoadingAssets.erase(fullName);
        mCallbacks.erase(fullName);
        throw;
    }
}

void LocalizationManager::StartRead(const std::string& fullName, Loading& loading) {
    std::weak_ptr<LocalizationManager*> alive = mAlive;
    // Copies, because a helper that completes inside the call lets OnLoaded erase the entry that
    // loading refers to.
    const std::string packageName = loading.packageName;
    const std::string localizedName = loading.localizedName;
    mLocalizationHelper->LoadConfigAsync(
        packageName, localizedName, [alive, fullName](std::unique_ptr<Dictionary> dictionary) {
            if (const auto owner = alive.lock()) (*owner)->OnLoaded(fullName, std::move(dictionary));
        });
}

void LocalizationManager::OnLoaded(const std::string& fullName, std::unique_ptr<Dictionary> dictionary) {
    const auto loadingAt = mLoadingAssets.find(fullName);
    // No read is pending under this name, so the result is ignored.
    if (loadingAt == mLoadingAssets.end()) return;
    const auto callbacksAt = mCallbacks.find(fullName);
    // Every caller has withdrawn through UnLoadConfigAsync: the result is dropped, neither
    // recorded nor stored.
    if (callbacksAt == mCallbacks.end() || callbacksAt->second.empty()) {
        mLoadingAssets.erase(loadingAt);
        if (callbacksAt != mCallbacks.end()) mCallbacks.erase(callbacksAt);
        return;
    }
    const bool stored = mDictionary.contains(fullName);
    if (!stored && mLocalizationHelper) {
        // The language changed while this read was under way: read the current one instead.
        std::string current = LocalizedName(loadingAt->second.assetName);
        // A read for "ui_English" that ends after a switch to German is discarded and "ui_German"
        // is read. The callers stay queued, and this repeats until the names agree.
        if (current != loadingAt->second.localizedName) {
            loadingAt->second.localizedName = std::move(current);
            StartRead(fullName, loadingAt->second);
            return;
        }
    }
    // Entry and callers are taken out of the maps before any callback runs, since a callback may
    // load, unload or change the language and so alter those maps.
    Loading loading = std::move(loadingAt->second);
    mLoadingAssets.erase(loadingAt);
    std::vector<LoadCompleted> callbacks = std::move(callbacksAt->second);
    mCallbacks.erase(callbacksAt);
    // Recorded even when the read failed, so the next language change tries again.
    Record(loading.packageName, loading.assetName, loading.basic);
    if (dictionary && !stored) mDictionary.emplace(fullName, std::move(*dictionary));
    // Callers are told after a failure too; a language change counts on that to reach its total.
    for (const LoadCompleted& callback : callbacks) {
        if (callback) callback();
    }
}

void LocalizationManager::LoadBasicConfig(std::string_view packageName, std::string_view assetName) {
    // The first basic dictionary stays until UnLoadConfig clears its names.
    if (packageName.empty() || assetName.empty() || !mBasicPackageName.empty() || !mBasicAssetName.empty()) return;
    Load(packageName, assetName, true);
}

void LocalizationManager::LoadBasicConfigAsync(std::string_view packageName, std::string_view assetName,
                                               LoadCompleted complete) {
    // A read started here sets the basic names only in OnLoaded; until then GetString uses those
    // held before.
    LoadAsync(packageName, assetName, complete, true);
}

void LocalizationManager::LoadConfig(std::string_view packageName, std::string_view assetName) {
    Load(packageName, assetName, false);
}

void LocalizationManager::LoadConfigAsync(std::string_view packageName, std::string_view assetName,
                                          LoadCompleted complete) {
    LoadAsync(packageName, assetName, complete, false);
}

void LocalizationManager::UnLoadConfig(std::string_view packageName, std::string_view assetName) {
    if (packageName.empty() || assetName.empty()) return;
    // A pending read is not stopped by this and still stores its result when it ends.
    mDictionary.erase(Utility::Text::Format("{0}.{1}", packageName, assetName));
    if (const auto found = mLoadedAssets.find(packageName); found != mLoadedAssets.end()) {
        auto& assets = found->second;
        if (const auto at = std::find(assets.begin(), assets.end(), assetName); at != assets.end()) assets.erase(at);
    }
    // Clearing the names lets LoadBasicConfig accept another dictionary.
    if (packageName == mBasicPackageName && assetName == mBasicAssetName) {
        mBasicPackageName.clear();
        mBasicAssetName.clear();
    }
}

void LocalizationManager::UnLoadConfigAsync(std::string_view packageName, std::string_view assetName,
                                            LoadCompleted complete) {
    if (packageName.empty() || assetName.empty()) return;
    const std::string fullName = Utility::Text::Format("{0}.{1}", packageName, assetName);
    if (const auto found = mCallbacks.find(fullName); found != mCallbacks.end()) {
        auto& callbacks = found->second;
        // Removes one matching callback, so a caller that asked twice is still waiting once.
        if (const auto at = std::find(callbacks.begin(), callbacks.end(), complete); at != callbacks.end()) {
            callbacks.erase(at);
        }
    }
    // While a read is pending nothing is unloaded. If other callers remain, it finishes for them;
    // if none do, OnLoaded throws its result away.
    if (mLoadingAssets.contains(fullName)) return;
    UnLoadConfig(packageName, assetName);
}

void LocalizationManager::ChangeLanguage() {
    // The basic names are emptied here and set again when the reload is recorded, so GetString
    // returns empty text in between.
    const std::string basicPackage = std::exchange(mBasicPackageName, {});
    const std::string basicAsset = std::exchange(mBasicAssetName, {});
    const bool hasBasic = !basicPackage.empty() && !basicAsset.empty();
    // The full total is needed before the first load, because a load may complete inside its call
    // and a partial total would publish too early. A basic dictionary and two others give 3.
    int total = hasBasic ? 1 : 0;
    for (const auto& [package, assets] : mLoadedAssets) total += static_cast<int>(assets.size());
    // With nothing to reload no callback would ever come, so the event is published here.
    if (total == 0) {
        if (mEventManager) mEventManager->Publish(this, LanguageChangeEventArgs::Create());
        return;
    }
    auto& change = *mChanges.emplace_back(std::make_unique<LanguageChange>(*this, total));
    // Taken once, and the change is not touched afterwards: if all reloads complete inside the
    // loop, it is already destroyed.
    const LoadCompleted counted = change.Callback();
    if (hasBasic) LoadAsync(basicPackage, basicAsset, counted, true);
    // A completion may touch the lists; walk a copy.
    const auto loaded = mLoadedAssets;
    for (const auto& [package, assets] : loaded) {
        for (const std::string& asset : assets) LoadAsync(package, asset, counted, false);
    }
}

void LocalizationManager::OnChangeDone(LanguageChange* change) {
    // Published before the erase. A receiver may set another language and add to mChanges, which
    // is harmless because the entry is then searched for by address.
    if (mEventManager) mEventManager->Publish(this, LanguageChangeEventArgs::Create());
    std::erase_if(mChanges, [change](const auto& held) { return held.get() == change; });
}

const Dictionary* LocalizationManager::Find(Text packageName, Text assetName) {
    // The key must be built just as Load and LoadAsync format it. The member buffer is reused, so
    // repeated lookups need not allocate a string each.
    mFullNameBuffer.assign(packageName).append(".").append(assetName);
    const auto found = mDictionary.find(mFullNameBuffer);
    return found != mDictionary.end() ? &found->second : nullptr;
}

std::string LocalizationManager::LookupList(Text packageName, Text assetName, Text key,
                                        std::span<const Utility::FormatArg> args) {
    if (packageName.empty() || assetName.empty()) return {};
    const Dictionary* dictionary = Find(packageName, assetName);
    if (dictionary == nullptr) return {};
    const auto found = dictionary->find(key);
    // A missing key is returned unformatted, which shows it in the text; a missing dictionary
    // gives an empty result instead.
    if (found == dictionary->end()) return std::string(key);
    return Utility::Text::FormatList(found->second, args);
}

std::string LocalizationManager::GetString(Text key) { return GetStringByConfig(mBasicPackageName, mBasicAssetName, key); }
std::string LocalizationManager::GetString(Text key, Text param) {
    return Lookup(mBasicPackageName, mBasicAssetName, key, param);
}
std::string LocalizationManager::GetString(Text key, Text param0, Text param1) {
    return Lookup(mBasicPackageName, mBasicAssetName, key, param0, param1);
}
std::string LocalizationManager::GetString(Text key, Text param0, Text param1, Text param2) {
    return Lookup(mBasicPackageName, mBasicAssetName, key, param0, param1, param2);
}
std::string LocalizationManager::GetString(Text key, Text param0, Text param1, Text param2, Text param3) {
    return Lookup(mBasicPackageName, mBasicAssetName, key, param0, param1, param2, param3);
}
std::string LocalizationManager::GetString(Text, Text, Text key, Text param0, Text param1, Text param2, Text param3,
                                           Text param4) {
    return Lookup(mBasicPackageName, mBasicAssetName, key, param0, param1, param2, param3, param4);
}
std::string LocalizationManager::GetString(Text, Text, Text key, Text param0, Text param1, Text param2, Text param3,
                                           Text param4, Text param5) {
    return Lookup(mBasicPackageName, mBasicAssetName, key, param0, param1, param2, param3, param4, param5);
}

std::string LocalizationManager::GetStringByConfig(Text packageName, Text assetName, Text key) {
    if (packageName.empty() || assetName.empty()) return {};
    // A blank key is handed back without a search, but only after the name check, so an empty
    // package or asset name still gives empty text.
    if (IsEmptyOrWhiteSpace(key)) return std::string(key);
    const Dictionary* dictionary = Find(packageName, assetName);
    if (dictionary == nullptr) return {};
    const auto found = dictionary->find(key);
    // The value is returned without formatting, so a text such as "Level {0}" keeps its
    // placeholder.
    return found != dictionary->end() ? found->second : std::string(key);
}
std::string LocalizationManager::GetStringByConfig(Text packageName, Text assetName, Text key, Text param) {
    return Lookup(packageName, assetName, key, param);
}
std::string LocalizationManager::GetStringByConfig(Text packageName, Text assetName, Text key, Text param0,
                                                   Text param1) {
    return Lookup(packageName, assetName, key, param0, param1);
}
std::string LocalizationManager::GetStringByConfig(Text packageName, Text assetName, Text key, Text param0,
                                                   Text param1, Text param2) {
    return Lookup(packageName, assetName, key, param0, param1, param2);
}
std::string LocalizationManager::GetStringByConfig(Text packageName, Text assetName, Text key, Text param0,
                                                   Text param1, Text param2, Text param3) {
    return Lookup(packageName, assetName, key, param0, param1, param2, param3);
}
std::string LocalizationManager::GetStringByConfig(Text packageName, Text assetName, Text key, Text param0,
                                                   Text param1, Text param2, Text param3, Text param4) {
    return Lookup(packageName, assetName, key, param0, param1, param2, param3, param4);
}
std::string LocalizationManager::GetStringByConfig(Text packageName, Text assetName, Text key, Text param0,
                                                   Text param1, Text param2, Text param3, Text param4,
                                                   Text param5) {
    return Lookup(packageName, assetName, key, param0, param1, param2, param3, param4, param5);
}

}  // namespace Framework::Localization
