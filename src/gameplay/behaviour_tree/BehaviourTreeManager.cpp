/*
 * Loads tree configurations through the helper, caches one per full name and creates trees from
 * configurations. A request is answered from mConfigs when possible; otherwise CacheConfig loads
 * on the spot, while CacheConfigAsync lists the handle, counts the load in mLoads and waits for
 * LoadConfigSuccess or LoadConfigFailure. Those two take the waiting handles off the list and
 * settle the count before any callback runs, because a callback may call the manager again.
 * mToReleaseConfigs marks names whose last waiter has gone; a new request removes the mark.
 */
#include "gameplay/behaviour_tree/BehaviourTreeManager.h"

#include "framework/base/Exceptions.h"
#include "framework/reference/ReferencePool.h"
#include "framework/utility/Text.h"
#include "gameplay/behaviour_tree/BehaviourTree.h"

#include <algorithm>
#include <utility>

namespace Framework::BehaviourTree {

namespace {

constexpr std::string_view kLoadConfigFailed = "Load config failed.";
constexpr std::string_view kParseConfigError = "Parse config error.";
constexpr std::string_view kShutDownError = "BehaviourTreeManager has shut down.";

}  // namespace

void BehaviourTreeManager::Init() {
    // mHelper is not reset, so one set before Init stays in use.
    mStartId = 0;
    mConfigs.clear();
    mConfigHandles.clear();
    mToReleaseConfigs.clear();
    mLoads.clear();
}

void BehaviourTreeManager::Shutdown() {
    for (auto& [name, config] : mConfigs) ReferencePool::Release(config);
    mConfigs.clear();
    std::exception_ptr first;
    // The member is emptied before Destroy, so a request made from here on raises instead of
    // reaching a helper that is going away.
    if (auto helper = std::exchange(mHelper, nullptr)) {
        try {
            helper->Destroy();
        } catch (...) {
            first = std::current_exception();
        }
    }
    // Their loads will not end now; they end with an error instead, and stay
    // their owners' to release.
    std::vector<RecordHandle<BehaviourTreeConfigHandle>> waiting;
    waiting.reserve(mConfigHandles.size());
    for (const Waiting& entry : mConfigHandles) {
        // Cleared before any callback runs, so a handle released by one does not call
        // CancelHandle.
        entry.handle->mWaiting = false;
        waiting.emplace_back(entry.handle);
    }
    mConfigHandles.clear();
    mToReleaseConfigs.clear();
    mLoads.clear();
    FinishAll(waiting, nullptr, kShutDownError, first);
}

void BehaviourTreeManager::SetHelper(std::shared_ptr<IBehaviourTreeHelper> helper) { mHelper = std::move(helper); }

IBehaviourTreeConfigHandle* BehaviourTreeManager::CacheConfig(std::string_view packageName,
                                                              std::string_view assetName) {
    if (!mHelper) throw FrameworkException("BehaviourTreeHelper is invalid.");
    // A copy, so a helper replaced during its own call stays alive.
    const auto helper = mHelper;
    const std::string fullName = GetFullName(packageName, assetName);
    auto* handle = BehaviourTreeConfigHandle::Create(this, packageName, assetName);
    // A request withdraws an earlier cancellation: a load still out may now put its configuration
    // into the cache.
    mToReleaseConfigs.erase(fullName);
    if (BehaviourTreeConfig* cached = FindConfig(fullName)) {
        handle->Finish(cached, {});
        return handle;
    }
    try {
        IBehaviourTreeConfig* loaded = helper->LoadConfig(packageName, assetName);
        auto* config = dynamic_cast<BehaviourTreeConfig*>(loaded);
        if (config == nullptr) {
            handle->Finish(nullptr, kLoadConfigFailed);
            return handle;
        }
        if (BehaviourTreeConfig* cached = FindConfig(fullName)) {
            // The helper's load ended another request for the same asset.
            ReferencePool::Release(config);
            config = cached;
        } else {
            mConfigs.emplace(fullName, config);
        }
        handle->Finish(config, {});
    } catch (...) {
        // The caller never receives this handle, so it is given back here.
        handle->Release();
        throw;
    }
    return handle;
}

IBehaviourTreeConfigHandle* BehaviourTreeManager::CacheConfigAsync(std::string_view packageName,
                                                                   std::string_view assetName) {
    if (!mHelper) throw FrameworkException("ConfigHelper is invalid.");
    const auto helper = mHelper;
    const std::string fullName = GetFullName(packageName, assetName);
    auto* handle = BehaviourTreeConfigHandle::Create(this, packageName, assetName);
    mToReleaseConfigs.erase(fullName);
    if (BehaviourTreeConfig* cached = FindConfig(fullName)) {
        handle->Finish(cached, {});
        return handle;
    }
    // Listed and counted before the helper is called, so a load that ends finds its handle. Two
    // requests for one uncached asset leave two entries and a count of 2; the first load to
    // succeed finishes both handles, and the second gives its own configuration back if the first
    // is still cached.
    handle->mWaiting = true;
    mConfigHandles.push_back({fullName, handle});
    ++mLoads[fullName];
    try {
        helper->LoadConfigAsync(packageName, assetName,
                                MakeDelegate<&BehaviourTreeManager::LoadConfigSuccess>(this),
                                MakeDelegate<&BehaviourTreeManager::LoadConfigFailure>(this));
    } catch (...) {
        // The load never started, so nothing would end the handle; the
        // caller gets the exception instead of it.
        EndLoad(fullName);
        // Through Clear this reaches CancelHandle, which takes the entry off the list. With no
        // other waiter it also marks the name, and the next request removes that mark.
        handle->Release();
        throw;
    }
    return handle;
}

IBehaviourTreeConfig* BehaviourTreeManager::GetConfig(std::string_view packageName,
                                                      std::string_view assetName) const {
    return FindConfig(GetFullName(packageName, assetName));
}

void BehaviourTreeManager::ReleaseConfig(std::string_view packageName, std::string_view assetName) {
    auto it = mConfigs.find(GetFullName(packageName, assetName));
    if (it == mConfigs.end()) return;
    BehaviourTreeConfig* config = it->second;
    mConfigs.erase(it);
    ReferencePool::Release(config);
}

IBehaviourTree* BehaviourTreeManager::CreateBehaviourTree(IBehaviourTreeConfig* config, std::string_view name,
                                                          std::any owner, std::any context) {
    IBehaviourTree* tree = BehaviourTree::Create(mStartId, name, config, std::move(owner), std::move(context));
    // Counted only after the build succeeded, so a failed one uses up no id.
    ++mStartId;
    return tree;
}

void BehaviourTreeManager::LoadConfigSuccess(std::string_view packageName, std::string_view assetName,
                                             IBehaviourTreeConfig* loaded) {
    const std::string fullName = GetFullName(packageName, assetName);
    auto* config = dynamic_cast<BehaviourTreeConfig*>(loaded);
    if (config == nullptr) {
        // The failure path ends the load itself, so it is taken before EndLoad below; otherwise
        // one load would be counted down twice.
        LoadConfigFailure(packageName, assetName, kLoadConfigFailed);
        return;
    }
    // Read before EndLoad, which erases the mark with the last load. With two loads out and both
    // handles released, the first to end leaves a count of 1 and the mark in place, so the second
    // configuration is dropped too.
    const bool cancelled = mToReleaseConfigs.contains(fullName);
    auto waiting = TakeWaiting(fullName);
    EndLoad(fullName);
    if (BehaviourTreeConfig* cached = FindConfig(fullName)) {
        // Another load of the asset ended first: every holder keeps seeing
        // the first configuration.
        ReferencePool::Release(config);
        config = cached;
    } else if (cancelled) {
        ReferencePool::Release(config);
        // No handle is left unfinished: a name is marked only while it has no waiters, so the
        // taken list is empty.
        return;
    } else {
        mConfigs.emplace(fullName, config);
    }
    FinishAll(waiting, config, {}, nullptr);
}

void BehaviourTreeManager::LoadConfigFailure(std::string_view packageName, std::string_view assetName,
                                             std::string_view error) {
    const std::string fullName = GetFullName(packageName, assetName);
    auto waiting = TakeWaiting(fullName);
    EndLoad(fullName);
    // An empty error would read as success on the handle, so a failure without text gets one.
    // Every waiter for the name ends here, even if another load of it is still out; that load can
    // still fill the cache for later requests.
    FinishAll(waiting, nullptr, error.empty() ? kParseConfigError : error, nullptr);
}

void BehaviourTreeManager::CancelHandle(BehaviourTreeConfigHandle& handle) {
    auto it = std::find_if(mConfigHandles.begin(), mConfigHandles.end(),
                           [&handle](const Waiting& entry) { return entry.handle == &handle; });
    if (it == mConfigHandles.end()) return;
    // Moved out first, since erasing the entry destroys its name.
    std::string fullName = std::move(it->fullName);
    mConfigHandles.erase(it);
    const bool othersWait = std::any_of(mConfigHandles.begin(), mConfigHandles.end(),
                                        [&fullName](const Waiting& entry) { return entry.fullName == fullName; });
    if (!othersWait) mToReleaseConfigs.insert(std::move(fullName));
}

// "ui" and "boss" give "ui.boss", the key shared by the cache, the waiting list, the marks and the
// load counts.
std::string BehaviourTreeManager::GetFullName(std::string_view packageName, std::string_view assetName) {
    return Utility::Text::Format("{0}.{1}", packageName, assetName);
}

BehaviourTreeConfig* BehaviourTreeManager::FindConfig(std::string_view fullName) const {
    auto it = mConfigs.find(fullName);
    return it == mConfigs.end() ? nullptr : it->second;
}

void BehaviourTreeManager::EndLoad(const std::string& fullName) {
    auto it = mLoads.find(fullName);
    // A count of 2 drops to 1 and keeps the mark; 1 drops to 0 and removes both. A name without a
    // count just loses its mark.
    if (it != mLoads.end() && --it->second > 0) return;
    if (it != mLoads.end()) mLoads.erase(it);
    mToReleaseConfigs.erase(fullName);
}

std::vector<RecordHandle<BehaviourTreeConfigHandle>> BehaviourTreeManager::TakeWaiting(const std::string& fullName) {
    // Latest request first.
    std::vector<RecordHandle<BehaviourTreeConfigHandle>> taken;
    for (auto it = mConfigHandles.rbegin(); it != mConfigHandles.rend(); ++it) {
        if (it->fullName != fullName) continue;
        it->handle->mWaiting = false;
        taken.emplace_back(it->handle);
    }
    std::erase_if(mConfigHandles, [&fullName](const Waiting& entry) { return entry.fullName == fullName; });
    return taken;
}

void BehaviourTreeManager::FinishAll(const std::vector<RecordHandle<BehaviourTreeConfigHandle>>& handles,
                                     IBehaviourTreeConfig* data, std::string_view error, std::exception_ptr first) {
    for (const auto& handle : handles) {
        // A callback of an earlier handle may have released this one.
        if (!handle) continue;
        try {
            handle->Finish(data, error);
        } catch (...) {
            // Only the earliest exception is kept, and one passed in by Shutdown comes before
            // those raised here. The handles after a throwing one still finish.
            if (!first) first = std::current_exception();
        }
    }
    if (first) std::rethrow_exception(first);
}

}  // namespace Framework::BehaviourTree
