/*
 * Answers table requests from a cache or through the installed helper, and ends the handles that
 * wait for a load. A synchronous request loads, caches, resolves references and finishes its
 * handle in one call. An asynchronous one puts its handle on a waiting list, and the helper's
 * callback later takes all waiters of that name and finishes them together. mConfigs maps names to
 * tables and mConfigMaps maps tables back to names, so the two are changed together. A helper must
 * be set before any load, and InitDone must have run before the forms without a package name are
 * used.
 */
#include "framework/config/ConfigManager.h"

#include "framework/module/FrameworkManager.h"
#include "framework/base/Exceptions.h"
#include "framework/config/IConfigTable.h"
#include "framework/utility/Text.h"

#include <algorithm>
#include <utility>

namespace Framework::Config {

namespace {

constexpr std::string_view kParseConfigError = "Parse config error.";
constexpr std::string_view kShutDownError = "ConfigManager has shut down.";

// Does nothing for a table that is not an IConfigTable.
void ResolveRef(const SharedObject& data) {
    if (auto table = data.As<IConfigTable>()) table->ResolveRef();
}

}  // namespace

void ConfigManager::InitDone() { mAssetManager = FrameworkManager::GetManager<Asset::IAssetManager>(); }

void ConfigManager::Shutdown() {
    mAssetManager = nullptr;
    mConfigs.clear();
    mConfigMaps.clear();
    std::exception_ptr first;
    // The member is emptied before Destroy and before any callback runs, so a load requested from
    // either fails in RequireHelper. An exception from Destroy is held back until the waiting
    // handles have ended.
    if (auto helper = std::exchange(mHelper, nullptr)) {
        try {
            helper->Destroy();
        } catch (...) {
            first = std::current_exception();
        }
    }
    // Their loads will not end now; they end with an error instead, and
    // stay their owners' to release.
    std::vector<RecordHandle<ConfigHandle>> waiting;
    waiting.reserve(mConfigHandles.size());
    for (const Waiting& entry : mConfigHandles) {
        entry.handle->mWaiting = false;
        waiting.emplace_back(entry.handle);
    }
    mConfigHandles.clear();
    mLoadingConfigs.clear();
    mToReleaseConfigs.clear();
    FinishAll(waiting, SharedObject(), kShutDownError, first);
}

void ConfigManager::SetConfigHelper(std::shared_ptr<IConfigHelper> helper) { mHelper = std::move(helper); }

IConfigHandle* ConfigManager::LoadConfig(const Type& type, std::string_view packageName, std::string_view assetName) {
    const auto helper = RequireHelper();
    const std::string& fullName = GetFullName(packageName, assetName);
    ConfigHandle* handle = CreateHandle(fullName, packageName, assetName);
    // Already done means the table came from the cache, and the helper is not asked.
    if (handle->IsDone()) return handle;
    if (mLoadingConfigs.contains(fullName)) {
        // The pending load will complete only the handles that wait for it.
        handle->Finish(SharedObject(),
                       Utility::Text::Format("Config '{0}' is being loaded asynchronously.", fullName));
        return handle;
    }
    try {
        SharedObject data = helper->LoadConfig(type, packageName, assetName);
        if (!data) {
            handle->Finish(SharedObject(), kParseConfigError);
            return handle;
        }
        // Cached before its references are resolved, so a lookup of this table made during
        // ResolveRef already finds it. If resolving throws, the entry is taken out again and the
        // next request loads afresh.
        AddConfig(fullName, data);
        try {
            ResolveRef(data);
        } catch (...) {
            RemoveConfig(fullName);
            throw;
        }
        handle->Finish(data, {});
    } catch (...) {
        // The caller receives the exception and no handle, so the handle has to go back to the
        // pool here.
        handle->Release();
        throw;
    }
    return handle;
}

IConfigHandle* ConfigManager::LoadConfig(const Type& type, std::string_view assetName) {
    const std::string packageName = GetPackageName(assetName);
    if (packageName.empty()) return nullptr;
    return LoadConfig(type, packageName, assetName);
}

IConfigHandle* ConfigManager::LoadConfigAsync(const Type& type, std::string_view packageName,
                                              std::string_view assetName) {
    const auto helper = RequireHelper();
    const std::string& fullName = GetFullName(packageName, assetName);
    ConfigHandle* handle = CreateHandle(fullName, packageName, assetName);
    if (handle->IsDone()) return handle;
    handle->mWaiting = true;
    // Keeps the address of the name, not a copy; GetFullName's cache holds that text for the
    // manager's lifetime. Listing the handle before the helper is called lets even an immediate
    // callback find it.
    mConfigHandles.push_back({&fullName, handle});
    // One load serves all requests for a name. Three requests for "ui.items" made while it is
    // pending give three waiting entries but one helper call, and its callback finishes all three.
    if (!mLoadingConfigs.insert(fullName).second) return handle;
    try {
        helper->LoadConfigAsync(type, packageName, assetName, MakeDelegate<&ConfigManager::LoadConfigSuccess>(this),
                                MakeDelegate<&ConfigManager::LoadConfigFailure>(this));
    } catch (...) {
        // The load never started, so nothing would end the handle; the
        // caller gets the exception instead of it.
        mLoadingConfigs.erase(fullName);
        handle->Release();
        throw;
    }
    return handle;
}

IConfigHandle* ConfigManager::LoadConfigAsync(const Type& type, std::string_view assetName) {
    const std::string packageName = GetPackageName(assetName);
    if (packageName.empty()) return nullptr;
    return LoadConfigAsync(type, packageName, assetName);
}

SharedObject ConfigManager::GetConfigObject(std::string_view packageName, std::string_view assetName) const {
    const SharedObject* cached = FindConfig(GetFullName(packageName, assetName));
    return cached ? *cached : SharedObject();
}

SharedObject ConfigManager::GetConfigObject(std::string_view assetName) const {
    const std::string packageName = GetPackageName(assetName);
    if (packageName.empty()) return SharedObject();
    return GetConfigObject(packageName, assetName);
}

void ConfigManager::ReleaseConfigObject(const std::shared_ptr<const void>& config) {
    if (!config) return;
    auto it = mConfigMaps.find(config);
    if (it == mConfigMaps.end()) return;
    // The name is read through the iterator, so this erase has to come before the one that
    // invalidates it.
    mConfigs.erase(it->second);
    mConfigMaps.erase(it);
}

void ConfigManager::LoadConfigSuccess(std::string_view packageName, std::string_view assetName,
                                      const SharedObject& data) {
    const std::string& fullName = GetFullName(packageName, assetName);
    // The pending state is cleared before any handle finishes, so a callback that asks for the
    // same name again is not taken for part of this load.
    mLoadingConfigs.erase(fullName);
    const bool dropped = mToReleaseConfigs.erase(fullName) > 0;
    const auto waiting = TakeWaiting(fullName);
    // The last waiter left and no request came since, so the table is neither cached nor resolved.
    if (dropped && waiting.empty()) return;

    SharedObject table = data;
    std::string error;
    std::exception_ptr first;
    if (const SharedObject* cached = FindConfig(fullName)) {
        // Loaded again while this load was under way: every holder keeps
        // seeing the first table.
        table = *cached;
    } else if (!data) {
        error = kParseConfigError;
    } else {
        AddConfig(fullName, data);
        try {
            ResolveRef(data);
        } catch (const std::exception& e) {
            RemoveConfig(fullName);
            // The failure travels two ways: its text becomes the Error of each waiting handle, and
            // the exception itself is rethrown by FinishAll once they have all ended.
            first = std::current_exception();
            error = e.what();
            table = SharedObject();
        }
    }
    FinishAll(waiting, table, error, first);
}

void ConfigManager::LoadConfigFailure(std::string_view packageName, std::string_view assetName,
                                      std::string_view error) {
    const std::string& fullName = GetFullName(packageName, assetName);
    mLoadingConfigs.erase(fullName);
    mToReleaseConfigs.erase(fullName);
    // An empty text from the helper is replaced, so a failed handle still has an Error to show.
    FinishAll(TakeWaiting(fullName), SharedObject(), error.empty() ? kParseConfigError : error, nullptr);
}

void ConfigManager::RemoveLoadingConfig(ConfigHandle& handle) {
    auto it = std::find_if(mConfigHandles.begin(), mConfigHandles.end(),
                           [&handle](const Waiting& entry) { return entry.handle == &handle; });
    if (it == mConfigHandles.end()) return;
    // Refers to the text in the name cache, not to the list entry, so it stays valid after the
    // erase below.
    const std::string& fullName = *it->fullName;
    mConfigHandles.erase(it);
    const bool othersWait = std::any_of(mConfigHandles.begin(), mConfigHandles.end(),
                                        [&fullName](const Waiting& entry) { return *entry.fullName == fullName; });
    // The load itself goes on; the name is only marked. With two waiters, releasing the first
    // leaves one entry and no mark, releasing the second sets the mark, and LoadConfigSuccess then
    // discards the result.
    if (!othersWait) mToReleaseConfigs.insert(fullName);
}

std::shared_ptr<IConfigHelper> ConfigManager::RequireHelper() const {
    if (!mHelper) throw FrameworkException("ConfigHelper is invalid.");
    // A copy, so a helper replaced during its own call stays alive.
    return mHelper;
}

std::string ConfigManager::GetPackageName(std::string_view assetName) const {
    // Null before InitDone and again after Shutdown.
    if (mAssetManager == nullptr) throw FrameworkException("AssetManager is invalid.");
    return mAssetManager->GetPackageName(assetName);
}

const std::string& ConfigManager::GetFullName(std::string_view packageName, std::string_view assetName) const {
    // Two levels, package then asset, let a repeated pair be found without building the joined
    // name.
    auto package = _configFullNameCache.find(packageName);
    if (package == _configFullNameCache.end()) {
        package = _configFullNameCache.emplace(std::string(packageName), NameMap<std::string>()).first;
    }
    auto& byAsset = package->second;
    auto name = byAsset.find(assetName);
    if (name == byAsset.end()) {
        name = byAsset.emplace(std::string(assetName), Utility::Text::Format("{0}.{1}", packageName, assetName)).first;
    }
    return name->second;
}

ConfigHandle* ConfigManager::CreateHandle(const std::string& fullName, std::string_view packageName,
                                          std::string_view assetName) {
    ConfigHandle* handle = ConfigHandle::Create(this, packageName, assetName);
    // A synchronous request removes the mark too: its own handle ends with an error while the load
    // is pending, but the coming table is then cached even if nobody waits.
    mToReleaseConfigs.erase(fullName);
    if (const SharedObject* cached = FindConfig(fullName)) handle->Finish(*cached, {});
    return handle;
}

// The pointer leads into mConfigs and is valid only until that entry is erased, so callers copy
// the table before running callbacks.
const SharedObject* ConfigManager::FindConfig(const std::string& fullName) const {
    auto it = mConfigs.find(fullName);
    return it == mConfigs.end() ? nullptr : &it->second;
}

void ConfigManager::AddConfig(const std::string& fullName, const SharedObject& data) {
    mConfigs.insert_or_assign(fullName, data);
    mConfigMaps.insert_or_assign(data.Raw(), fullName);
}

void ConfigManager::RemoveConfig(const std::string& fullName) {
    auto it = mConfigs.find(fullName);
    if (it == mConfigs.end()) return;
    auto back = mConfigMaps.find(it->second.Raw());
    // One object cached under two names has only the later one in mConfigMaps. After adding it as
    // "a.x" and then "a.y", removing "a.x" must leave the entry for "a.y" alone.
    if (back != mConfigMaps.end() && back->second == fullName) mConfigMaps.erase(back);
    mConfigs.erase(it);
}

std::vector<RecordHandle<ConfigHandle>> ConfigManager::TakeWaiting(const std::string& fullName) {
    // Latest request first.
    std::vector<RecordHandle<ConfigHandle>> taken;
    for (auto it = mConfigHandles.rbegin(); it != mConfigHandles.rend(); ++it) {
        // Compared by text, not address: package "a.b" with asset "c" and package "a" with asset
        // "b.c" both give "a.b.c", held as separate strings.
        if (*it->fullName != fullName) continue;
        it->handle->mWaiting = false;
        taken.emplace_back(it->handle);
    }
    // The entries leave the list before any callback runs, so callbacks can add or release
    // requests without disturbing a walk over it.
    std::erase_if(mConfigHandles, [&fullName](const Waiting& entry) { return *entry.fullName == fullName; });
    return taken;
}

// An exception passed in as first takes precedence over those thrown by callbacks. Later ones are
// swallowed, so one failing callback cannot keep the remaining handles from ending.
void ConfigManager::FinishAll(const std::vector<RecordHandle<ConfigHandle>>& handles, const SharedObject& data,
                              std::string_view error, std::exception_ptr first) {
    for (const auto& handle : handles) {
        // A callback of an earlier handle may have released this one.
        if (!handle) continue;
        try {
            handle->Finish(data, error);
        } catch (...) {
            if (!first) first = std::current_exception();
        }
    }
    if (first) std::rethrow_exception(first);
}

}  // namespace Framework::Config
