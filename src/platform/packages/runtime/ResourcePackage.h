#pragma once

#include "framework/base/Type.h"
#include "platform/engine/scene/SceneOperation.h"
#include "platform/packages/Bundle.h"
#include "platform/packages/Manifest.h"
#include "platform/packages/runtime/Handles.h"
#include "platform/packages/runtime/Remote.h"
#include "platform/packages/runtime/Services.h"

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

namespace Packages {

// One content package: its manifest, its open bundles and its loads. Called
// on the main thread; bundle reads and decoding run on the library's worker.
class ResourcePackage : public std::enable_shared_from_this<ResourcePackage> {
public:
    explicit ResourcePackage(std::string name) : mName(std::move(name)) {}
    ~ResourcePackage();

    const std::string& PackageName() const noexcept { return mName; }

    std::shared_ptr<InitializationOperation> InitializeAsync(InitializeParameters parameters);
    // Empty before a successful initialisation.
    std::string GetPackageVersion() const;

    // Loads by location. A load of an unknown location, of another type or
    // with a damaged bundle fails its handle; nothing is raised.
    std::shared_ptr<AssetHandle> LoadAssetSync(std::string_view location, const Framework::Type& type);
    std::shared_ptr<AssetHandle> LoadAssetAsync(std::string_view location, const Framework::Type& type, std::uint32_t priority = 0);
    std::shared_ptr<SubAssetsHandle> LoadSubAssetsSync(std::string_view location, const Framework::Type& type);
    std::shared_ptr<SubAssetsHandle> LoadSubAssetsAsync(std::string_view location, const Framework::Type& type,
                                                        std::uint32_t priority = 0);
    std::shared_ptr<RawFileHandle> LoadRawFileSync(std::string_view location);
    std::shared_ptr<RawFileHandle> LoadRawFileAsync(std::string_view location, std::uint32_t priority = 0);
    // A single load makes its scene the main scene. A suspended load stops at
    // progress 0.9 until UnSuspend.
    std::shared_ptr<SceneHandle> LoadSceneAsync(std::string_view location, Engine::LoadSceneMode mode, bool suspendLoad,
                                                std::uint32_t priority = 0);

    bool CheckLocationValid(std::string_view location) const;
    struct RawFileDigest {
        std::uint64_t size = 0;
        std::string sha256;  // lower-case hexadecimal
    };
    // What the manifest lists for a raw file; none for any other location
    // and before a successful initialisation.
    std::optional<RawFileDigest> FindRawFileDigest(std::string_view location) const;
    std::optional<std::string> TryGetSpriteAtlasName(std::string_view spriteName) const;
    // Whether the asset's bundles are neither built in nor in the cache.
    bool IsNeedDownloadFromRemote(std::string_view location) const;
    // Closes every bundle no live handle uses.
    void UnloadUnusedAssets();
    // The number of open bundles (for tests and diagnostics).
    std::size_t OpenBundleCount() const;

    // Host and web modes. The version file, with "?t=" and Unix milliseconds
    // when `appendTimeTicks`; the time-out bounds each whole request.
    std::shared_ptr<UpdatePackageVersionOperation> RequestPackageVersionAsync(bool appendTimeTicks, int timeoutSeconds);
    // The hash file and manifest of `version`, checked and saved in the cache
    // before they become active; the active version is done at once unless
    // forced. `autoSaveVersion` also saves the version file.
    std::shared_ptr<UpdatePackageManifestOperation> UpdatePackageManifestAsync(std::string version, bool autoSaveVersion,
                                                                               int timeoutSeconds, bool forceOnSameVersion);
    // The bundles of `tags` (every bundle when null) and their dependencies
    // that are neither built in nor cached.
    std::shared_ptr<ResourceDownloaderOperation> CreateResourceDownloader(const std::vector<std::string>* tags, int maxConcurrent,
                                                                          int retries, int timeoutSeconds);
    // Where downloads are kept; empty in the offline and editor modes.
    const std::filesystem::path& CacheFolder() const noexcept { return mCache; }

    // Handles give back their bundles here.
    void ReleaseBundles(const std::vector<std::string>& bundles);
    // Ends the bundle fetches in flight; the loads waiting on them fail.
    void CancelFetches();

private:
    struct OpenBundle {
        std::shared_ptr<BundleReader> reader;  // none while loading
        int refs = 0;
        bool loading = false;
        std::string error;  // of the last failed open
    };
    struct Decoded;
    // Raised by an asynchronous load whose bundle must first be fetched.
    struct NeedsFetch {
        BundleInfo info;
    };
    using ManifestPtr = std::shared_ptr<const Manifest>;
    // The active manifest; a load keeps the one it started with.
    ManifestPtr Snapshot() const;
    void SetManifest(ManifestPtr manifest);

    static const AssetInfo* FindAsset(const Manifest& manifest, std::string_view location);
    // The asset's bundle and its dependencies, opened and counted under the
    // keys they are given back with; raises on failure.
    std::vector<std::string> AcquireFor(const Manifest& manifest, const AssetInfo& asset, bool sync);
    std::shared_ptr<BundleReader> Acquire(const Manifest& manifest, const std::string& bundleName, bool sync, std::string& key);
    std::shared_ptr<BundleReader> Open(const BundleInfo& info, bool sync);
    std::filesystem::path BundlePath(const BundleInfo& info) const;
    // The bundle's file here, cached or built in; none when it must be fetched.
    std::optional<std::filesystem::path> LocalPath(const BundleInfo& info) const;
    bool IsBuiltin(const BundleInfo& info) const;
    // A cached file that does not match the manifest is deleted so that the
    // next download or load fetches it again.
    // Deletes a cached file that fails the manifest's checks; true when it went.
    bool DropIfDamaged(const BundleInfo& info, const std::filesystem::path& path, const std::string& why);
    // After a damaged cached file went, an asynchronous load fetches it again.
    [[noreturn]] void RethrowOrFetch(const BundleInfo& info, const std::filesystem::path& path, const std::string& why, bool sync);
    // Fetches `info` into the cache off the worker; `then` runs with the error.
    void FetchThen(const BundleInfo& info, std::function<void(std::string error)> then);
    Decoded Decode(const Manifest& manifest, const AssetInfo& asset, bool sync, std::vector<std::string>& acquired);
    // Runs on the worker (or at once for a sync load) and returns what the
    // main thread does at completion.
    using Finisher = std::function<void()>;
    using Work = std::function<Finisher(const Manifest& manifest, std::vector<std::string>& acquired)>;
    template <class Handle>
    void Run(const std::shared_ptr<Handle>& handle, bool sync, std::uint32_t priority, Work work);
    template <class Handle>
    void RunOnWorker(std::shared_ptr<Handle> handle, std::uint32_t priority, Work work, ManifestPtr manifest, int fetchesLeft);
    const AssetInfo& Require(const Manifest& manifest, const std::string& location) const;
    Finisher AssetWork(const Manifest& manifest, std::shared_ptr<AssetHandle> handle, std::string location,
                       const Framework::Type* type, bool sync, std::vector<std::string>& acquired);
    Finisher SubAssetsWork(const Manifest& manifest, std::shared_ptr<SubAssetsHandle> handle, std::string location,
                           const Framework::Type* type, bool sync, std::vector<std::string>& acquired);
    std::vector<std::uint8_t> ReadRawFile(const Manifest& manifest, const AssetInfo& asset, bool sync, std::string& path);
    Finisher RawWork(const Manifest& manifest, std::shared_ptr<RawFileHandle> handle, std::string location, bool sync,
                     std::vector<std::string>& acquired);
    std::shared_ptr<AssetHandle> LoadAsset(std::string_view location, const Framework::Type& type, bool sync, std::uint32_t priority);
    std::shared_ptr<SubAssetsHandle> LoadSubAssets(std::string_view location, const Framework::Type& type, bool sync,
                                                   std::uint32_t priority);
    std::shared_ptr<RawFileHandle> LoadRawFile(std::string_view location, bool sync, std::uint32_t priority);

    std::string mName;
    // Replaced whole under mMutex; never changed in place.
    ManifestPtr mManifest;
    std::filesystem::path mFolder;                                 // offline: the built-in folder
    std::map<std::string, std::vector<std::uint8_t>> mSimulated;  // editor simulation: bundle bytes by name
    std::shared_ptr<IDecryptionServices> mDecryption;
    enum class Mode { None, Editor, Offline, Host, Web } mMode = Mode::None;
    std::filesystem::path mCache;  // host and web: downloads and saved manifests
    std::shared_ptr<IRemoteServices> mRemote;
    std::shared_ptr<IBuildinQueryServices> mBuildinQuery;
    bool mAutoDestroy = false;

    mutable std::mutex mMutex;
    std::condition_variable mOpened;
    // By file name, which carries the content hash: a bundle of another
    // version never stands in for this one.
    std::map<std::string, OpenBundle, std::less<>> mBundles;
    // Fetches in flight by file name, with the loads waiting on each.
    std::map<std::string, std::vector<std::function<void(std::string)>>, std::less<>> mFetches;
    std::stop_source mStop;
};

}  // namespace Packages
