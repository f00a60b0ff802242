#pragma once

#include "framework/asset/IAssetHandle.h"
#include "framework/asset/IAssetManager.h"
#include "framework/base/Type.h"
#include "gameplay/behaviour_tree/IBehaviourTreeHelper.h"

#include <string_view>
#include <vector>

namespace EngineFramework {

// Reads configurations from text assets through the asset manager. Every
// path gives the asset handle back, and a configuration that fails to
// parse goes back to the pool.
class BehaviourTreeHelper final : public Framework::Object, public Framework::BehaviourTree::IBehaviourTreeHelper {
public:
    ~BehaviourTreeHelper() override;

    // Raises FrameworkException with the asset's error when it does not
    // load, and what the parse raises.
    Framework::BehaviourTree::IBehaviourTreeConfig* LoadConfig(std::string_view packageName,
                                                               std::string_view assetName) override;
    // A parse error reaches `failure` with its text.
    void LoadConfigAsync(std::string_view packageName, std::string_view assetName, SuccessCallback success,
                         FailureCallback failure) override;
    // Loads still out are given back; their callbacks never come.
    void Destroy() override;

private:
    struct Request {
        Framework::Asset::IAssetHandleBase* asset;
        SuccessCallback success;
        FailureCallback failure;
    };

    Framework::Asset::IAssetManager& AssetManager();
    void OnAssetLoaded(Framework::Asset::IAssetHandleBase* asset);
    void DropRequests();

    Framework::Asset::IAssetManager* mAssetManager = nullptr;
    std::vector<Request> mRequests;
};

}  // namespace EngineFramework
