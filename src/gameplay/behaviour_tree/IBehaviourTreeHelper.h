#pragma once

#include "framework/base/Delegate.h"
#include "gameplay/behaviour_tree/IBehaviourTreeConfig.h"

#include <string_view>

namespace Framework::BehaviourTree {

// Reads behaviour-tree configurations from content assets. A configuration
// handed to a callback or returned becomes the caller's.
class IBehaviourTreeHelper {
public:
    using SuccessCallback =
        Delegate<void(std::string_view packageName, std::string_view assetName, IBehaviourTreeConfig* config)>;
    using FailureCallback =
        Delegate<void(std::string_view packageName, std::string_view assetName, std::string_view error)>;

    virtual ~IBehaviourTreeHelper() = default;

    // The configuration, or none; raises when the asset cannot be read or
    // parsed.
    virtual IBehaviourTreeConfig* LoadConfig(std::string_view packageName, std::string_view assetName) = 0;
    // Later calls exactly one of the callbacks, on the main thread.
    virtual void LoadConfigAsync(std::string_view packageName, std::string_view assetName, SuccessCallback success,
                                 FailureCallback failure) = 0;
    // After it returns no callback of an earlier load comes.
    virtual void Destroy() = 0;
};

}  // namespace Framework::BehaviourTree
