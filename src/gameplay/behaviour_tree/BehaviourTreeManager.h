#pragma once

#include "framework/base/Reference.h"
#include "framework/base/StringMap.h"
#include "framework/module/FrameworkModule.h"
#include "gameplay/behaviour_tree/BehaviourTreeConfig.h"
#include "gameplay/behaviour_tree/BehaviourTreeConfigHandle.h"
#include "gameplay/behaviour_tree/IBehaviourTreeManager.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Framework::BehaviourTree {

// Every handle it hands out ends done: with the configuration, with the
// helper's error, or with "BehaviourTreeManager has shut down." for a
// request still waiting at shutdown. Each asynchronous request of an
// uncached asset starts its own load, and the first to end completes every
// handle waiting for that asset. Releasing a waiting handle leaves the other
// waiters waiting; when the last one goes, the coming configuration goes
// back to the pool instead of the cache.
class BehaviourTreeManager final : public FrameworkModule, public IBehaviourTreeManager {
public:
    int Priority() const override { return 2; }
    void Init() override;
    void InitDone() override {}
    void Shutdown() override;

    void SetHelper(std::shared_ptr<IBehaviourTreeHelper> helper) override;
    IBehaviourTreeConfigHandle* CacheConfig(std::string_view packageName, std::string_view assetName) override;
    IBehaviourTreeConfigHandle* CacheConfigAsync(std::string_view packageName, std::string_view assetName) override;
    IBehaviourTreeConfig* GetConfig(std::string_view packageName, std::string_view assetName) const override;
    void ReleaseConfig(std::string_view packageName, std::string_view assetName) override;
    IBehaviourTree* CreateBehaviourTree(IBehaviourTreeConfig* config, std::string_view name, std::any owner,
                                        std::any context) override;

private:
    friend class BehaviourTreeConfigHandle;

    struct Waiting {
        std::string fullName;
        BehaviourTreeConfigHandle* handle;
    };

    void LoadConfigSuccess(std::string_view packageName, std::string_view assetName, IBehaviourTreeConfig* config);
    void LoadConfigFailure(std::string_view packageName, std::string_view assetName, std::string_view error);
    // A waiting handle is being released.
    void CancelHandle(BehaviourTreeConfigHandle& handle);

    static std::string GetFullName(std::string_view packageName, std::string_view assetName);
    BehaviourTreeConfig* FindConfig(std::string_view fullName) const;
    // One load of the name has ended; the last clears its cancellation.
    void EndLoad(const std::string& fullName);
    std::vector<RecordHandle<BehaviourTreeConfigHandle>> TakeWaiting(const std::string& fullName);
    static void FinishAll(const std::vector<RecordHandle<BehaviourTreeConfigHandle>>& handles,
                          IBehaviourTreeConfig* data, std::string_view error, std::exception_ptr first);

    std::int32_t mStartId = 0;
    StringMap<BehaviourTreeConfig*> mConfigs;
    std::shared_ptr<IBehaviourTreeHelper> mHelper;
    std::vector<Waiting> mConfigHandles;
    // Names whose waiting handles were all released while a load was out.
    StringSet mToReleaseConfigs;
    // Loads out per name.
    StringMap<int> mLoads;
};

}  // namespace Framework::BehaviourTree
