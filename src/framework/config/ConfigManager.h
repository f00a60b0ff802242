#pragma once

#include "framework/module/FrameworkModule.h"
#include "framework/asset/IAssetManager.h"
#include "framework/base/Reference.h"
#include "framework/base/SharedObject.h"
#include "framework/config/ConfigHandle.h"
#include "framework/config/IConfigManager.h"
#include "framework/base/StringMap.h"

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Framework::Config {

// Every handle it hands out ends done: with the table, with the helper's
// error, or with an error of its own (a synchronous request for a table
// whose asynchronous load is pending, a request still waiting at shutdown).
// Releasing a waiting handle leaves the other waiters of its table waiting;
// when the last one goes, the coming result is dropped.
class ConfigManager final : public FrameworkModule, public IConfigManager {
public:
    using IConfigManager::GetConfig;
    using IConfigManager::LoadConfig;
    using IConfigManager::LoadConfigAsync;
    using IConfigManager::ReleaseConfig;

    int Priority() const override { return -8; }
    void Init() override {}
    void InitDone() override;
    void Shutdown() override;

    void SetConfigHelper(std::shared_ptr<IConfigHelper> helper) override;

    IConfigHandle* LoadConfig(const Type& type, std::string_view packageName, std::string_view assetName) override;
    IConfigHandle* LoadConfig(const Type& type, std::string_view assetName) override;
    IConfigHandle* LoadConfigAsync(const Type& type, std::string_view packageName,
                                   std::string_view assetName) override;
    IConfigHandle* LoadConfigAsync(const Type& type, std::string_view assetName) override;

    SharedObject GetConfigObject(std::string_view packageName, std::string_view assetName) const override;
    SharedObject GetConfigObject(std::string_view assetName) const override;
    void ReleaseConfigObject(const std::shared_ptr<const void>& config) override;

    void TrackingLoadConfig(std::string_view) {}
    void ResetLoadingOrderRecord() {}
    void DumpLoadConfigOrder() {}

private:
    friend class ConfigHandle;

    template <class V>
    using NameMap = StringMap<V>;
    using NameSet = StringSet;

    struct Waiting {
        const std::string* fullName;
        ConfigHandle* handle;
    };

    void LoadConfigSuccess(std::string_view packageName, std::string_view assetName, const SharedObject& data);
    void LoadConfigFailure(std::string_view packageName, std::string_view assetName, std::string_view error);
    // A waiting handle is being released.
    void RemoveLoadingConfig(ConfigHandle& handle);

    std::shared_ptr<IConfigHelper> RequireHelper() const;
    std::string GetPackageName(std::string_view assetName) const;
    // "{package}.{asset}", formatted once per pair; the text lives as long
    // as the manager.
    const std::string& GetFullName(std::string_view packageName, std::string_view assetName) const;
    // A new handle for the pair, already done when its table is cached. A
    // new request keeps a coming result that was to be dropped.
    ConfigHandle* CreateHandle(const std::string& fullName, std::string_view packageName, std::string_view assetName);
    const SharedObject* FindConfig(const std::string& fullName) const;
    void AddConfig(const std::string& fullName, const SharedObject& data);
    void RemoveConfig(const std::string& fullName);
    std::vector<RecordHandle<ConfigHandle>> TakeWaiting(const std::string& fullName);
    static void FinishAll(const std::vector<RecordHandle<ConfigHandle>>& handles, const SharedObject& data,
                          std::string_view error, std::exception_ptr first);

    NameMap<SharedObject> mConfigs;
    // Owner-based, so any pointer sharing a table's ownership finds it.
    std::map<std::shared_ptr<const void>, std::string, std::owner_less<>> mConfigMaps;
    std::shared_ptr<IConfigHelper> mHelper;
    std::vector<Waiting> mConfigHandles;
    NameSet mLoadingConfigs;
    NameSet mToReleaseConfigs;
    Asset::IAssetManager* mAssetManager = nullptr;
    mutable NameMap<NameMap<std::string>> _configFullNameCache;
};

}  // namespace Framework::Config
