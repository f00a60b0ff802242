/*
 * Loads behaviour-tree configurations from text assets, either at once or through callbacks, and
 * parses them into pooled objects. An asynchronous load is kept in a request list until its
 * completion arrives, which removes the entry, parses the text, releases the asset and then calls
 * success or failure. Destroy and the destructor cancel what is still pending.
 */
#include "gameplay/engine/BehaviourTreeHelper.h"

#include "framework/base/Exceptions.h"
#include "framework/module/FrameworkManager.h"
#include "framework/reference/ReferencePool.h"
#include "gameplay/behaviour_tree/BehaviourTreeConfig.h"
#include "platform/engine/services/storage/BuiltinResources.h"

#include <algorithm>
#include <exception>
#include <string>
#include <utility>

namespace EngineFramework {

using Framework::BehaviourTree::BehaviourTreeConfig;
using Framework::BehaviourTree::IBehaviourTreeConfig;

namespace {

// Gives the asset handle back however the scope ends.
struct AssetRelease {
    Framework::Asset::IAssetHandleBase* asset;
    ~AssetRelease() {
        if (asset != nullptr) asset->Release();
    }
};

// A pooled configuration parsed from the bytes; back to the pool when the
// parse raises.
BehaviourTreeConfig* Parse(const Engine::TextAsset& text) {
    auto* config = Framework::ReferencePool::Acquire<BehaviourTreeConfig>();
    try {
        config->Parse(text.Bytes());
    } catch (...) {
        // The caller never sees the object when parsing fails, so it has to go back here before
        // the exception travels on.
        Framework::ReferencePool::Release(config);
        throw;
    }
    return config;
}

}  // namespace

// Pending loads hold delegates to this object, so they are unsubscribed before it goes away.
BehaviourTreeHelper::~BehaviourTreeHelper() { DropRequests(); }

Framework::Asset::IAssetManager& BehaviourTreeHelper::AssetManager() {
    // Looked up on first use and kept; after Destroy the next load looks it up again.
    if (mAssetManager == nullptr) mAssetManager = Framework::FrameworkManager::GetManager<Framework::Asset::IAssetManager>();
    if (mAssetManager == nullptr) throw Framework::FrameworkException("AssetManager is invalid.");
    return *mAssetManager;
}

IBehaviourTreeConfig* BehaviourTreeHelper::LoadConfig(std::string_view packageName, std::string_view assetName) {
    auto asset = AssetManager().LoadAssetSync<Engine::TextAsset>(packageName, assetName);
    // Stands before the checks so that each return and throw below releases the handle; a null
    // handle is skipped by the destructor. Parsing is finished by the time the release runs.
    AssetRelease release{asset.Get()};
    if (!asset) return nullptr;
    if (!asset->Error().empty()) throw Framework::FrameworkException(asset->Error());
    const auto text = asset.AssetObject();
    if (!text) return nullptr;
    return Parse(*text);
}

void BehaviourTreeHelper::LoadConfigAsync(std::string_view packageName, std::string_view assetName,
                                          SuccessCallback success, FailureCallback failure) {
    auto asset = AssetManager().LoadAssetAsync<Engine::TextAsset>(packageName, assetName, {});
    if (!asset) {
        // A load that yields no handle is reported before this method returns, with an empty error
        // text.
        if (failure) failure(packageName, assetName, {});
        return;
    }
    // Listed before subscribing: a finished load calls back inside the call.
    mRequests.push_back({asset.Get(), success, failure});
    asset->AddCompleted(Framework::MakeDelegate<&BehaviourTreeHelper::OnAssetLoaded>(this));
}

void BehaviourTreeHelper::OnAssetLoaded(Framework::Asset::IAssetHandleBase* asset) {
    // Requests are matched by handle address; if one handle is listed twice, each call takes the
    // first remaining entry.
    auto it = std::find_if(mRequests.begin(), mRequests.end(),
                           [asset](const Request& request) { return request.asset == asset; });
    if (it == mRequests.end()) return;
    // Copied and erased before the callbacks run, so they can start new loads without disturbing
    // this request.
    const Request request = *it;
    mRequests.erase(it);
    // Own strings, because the callbacks read the names after the handle is released.
    const std::string packageName = asset->PackageName();
    const std::string assetName = asset->AssetName();
    std::string error = asset->Error();
    // Stays null after a load error, a missing text or a failed parse, so one test below chooses
    // between success and failure.
    BehaviourTreeConfig* config = nullptr;
    {
        // The inner scope releases the handle before the callbacks, so one that raises cannot keep
        // it held.
        AssetRelease release{asset};
        if (error.empty()) {
            const auto text = Framework::Asset::IAssetHandle<Engine::TextAsset>(asset).AssetObject();
            if (text) {
                // Game configuration classes parse their own fields and may
                // raise anything; the waiters hear of it as a failure.
                try {
                    config = Parse(*text);
                } catch (const std::exception& e) {
                    error = e.what();
                } catch (...) {
                    error = "Behaviour tree configuration '" + assetName + "' raised a non-standard exception.";
                }
            }
        }
    }
    if (config != nullptr) {
        if (request.success) {
            request.success(packageName, assetName, config);
        } else {
            // Nobody receives the configuration, so it returns to the pool.
            Framework::ReferencePool::Release(config);
        }
    } else if (request.failure) {
        // The error is empty when the load succeeded but gave no text.
        request.failure(packageName, assetName, error);
    }
}

void BehaviourTreeHelper::Destroy() {
    DropRequests();
    mAssetManager = nullptr;
}

void BehaviourTreeHelper::DropRequests() {
    // The exchange empties the member first, so the loop walks a list that no other method can
    // change.
    for (const Request& request : std::exchange(mRequests, {})) {
        // Unsubscribed before the release, while the handle is still held.
        request.asset->RemoveCompleted(Framework::MakeDelegate<&BehaviourTreeHelper::OnAssetLoaded>(this));
        request.asset->Release();
    }
}

}  // namespace EngineFramework
