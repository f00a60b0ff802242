#pragma once

#include "gameplay/behaviour_tree/IBehaviourTree.h"
#include "gameplay/behaviour_tree/IBehaviourTreeConfig.h"
#include "gameplay/behaviour_tree/IBehaviourTreeConfigHandle.h"
#include "gameplay/behaviour_tree/IBehaviourTreeHelper.h"

#include <any>
#include <memory>
#include <string_view>

namespace Framework::BehaviourTree {

// Loads configurations through the installed helper, keeps each under
// "{package}.{asset}" until it is released, answers every request with a
// handle and builds trees. Main thread only.
class IBehaviourTreeManager {
public:
    static constexpr std::string_view FullName = "Framework.BehaviourTree.IBehaviourTreeManager";

    virtual ~IBehaviourTreeManager() = default;

    virtual void SetHelper(std::shared_ptr<IBehaviourTreeHelper> helper) = 0;
    // Done on return. Raises what the helper raises.
    virtual IBehaviourTreeConfigHandle* CacheConfig(std::string_view packageName, std::string_view assetName) = 0;
    // Done at once when cached, else when its load ends.
    virtual IBehaviourTreeConfigHandle* CacheConfigAsync(std::string_view packageName,
                                                         std::string_view assetName) = 0;
    // The cached configuration, or none.
    virtual IBehaviourTreeConfig* GetConfig(std::string_view packageName, std::string_view assetName) const = 0;
    // Drops it from the cache and gives it back to the reference pool; the
    // handles that showed it must not read it any more.
    virtual void ReleaseConfig(std::string_view packageName, std::string_view assetName) = 0;
    // Ids are 0, 1, 2, ... per manager. The configuration is needed only
    // during the call.
    virtual IBehaviourTree* CreateBehaviourTree(IBehaviourTreeConfig* config, std::string_view name, std::any owner,
                                                std::any context) = 0;
};

}  // namespace Framework::BehaviourTree
