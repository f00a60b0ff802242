#pragma once

#include "platform/packages/runtime/ResourcePackage.h"

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace Packages {

// The library's process-wide state: the packages in creation order and the
// worker thread that reads bundles. Main thread only.
class ContentPackages {
public:
    static void Initialize();
    static bool IsInitialized();
    // Cancels the packages' fetches, waits for the worker's running job,
    // drops the pending ones and every package.
    static void Destroy();

    // Raises InvalidOperationException when uninitialised or when the name is taken.
    static std::shared_ptr<ResourcePackage> CreatePackage(std::string_view name);
    // None when missing.
    static std::shared_ptr<ResourcePackage> GetPackage(std::string_view name);
    static std::vector<std::shared_ptr<ResourcePackage>> GetAllPackages();

    // Whether a synchronous load waits for a bundle that an asynchronous load
    // is opening (else it fails). Off at start.
    static bool SyncLoadAssetInAsyncLoadBundle();
    static void SetSyncLoadAssetInAsyncLoadBundle(bool enabled);

    // Runs `job` on the worker: higher priority first, then request order.
    static void Schedule(std::uint32_t priority, std::function<void()> job);
    // The same from any thread; false once the library is destroyed.
    static bool TrySchedule(std::uint32_t priority, std::function<void()> job);
};

}  // namespace Packages
