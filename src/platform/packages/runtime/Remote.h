#pragma once

#include "platform/packages/Manifest.h"
#include "platform/packages/runtime/Handles.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace Packages {

class IRemoteServices;

// Plain http only to this machine's loopback; anything else must be https.
bool IsAllowedContentUrl(std::string_view url);

// Writes `bytes` to "<name>.part" in `folder`, flushes it to disk and renames
// it, so that a final name never holds a partial file.
void WriteFileDurably(const std::filesystem::path& folder, const std::string& name, std::span<const std::uint8_t> bytes);

// Whether `bytes` are the bundle the manifest describes.
std::string CheckBundleBytes(const BundleInfo& info, std::span<const std::uint8_t> bytes);

// One file from the content server: main host, then fallback, alternating,
// `tries` times in all. `done` runs on the HTTP worker with the body or the
// last error.
struct FetchOptions {
    std::chrono::milliseconds timeout{0};       // of each whole request
    std::chrono::milliseconds stallTimeout{0};  // without a byte
    std::size_t maxBytes = 0;
    int tries = 2;
    bool timeStamp = false;
    // The body goes to this file (see Http::HttpRequest::bodyFile).
    std::string bodyFile;
    std::uint64_t rangeStart = 0;
};

// Gives "<name>.part" in `folder` its final name once its size and SHA-256
// match `info`; flushed to disk first. A short part is kept for a ranged
// retry, a wrong one removed. Returns the error, empty on success.
// `syncFolder` off leaves the rename's durability to a later SyncFolder.
std::string CompletePartFile(const std::filesystem::path& folder, const BundleInfo& info, bool syncFolder = true);
// Makes the renames in `folder` durable.
void SyncFolder(const std::filesystem::path& folder);
void FetchRemoteFile(std::shared_ptr<IRemoteServices> remote, std::string fileName, FetchOptions options,
                     std::stop_token cancel, std::function<void(std::string error, std::vector<std::uint8_t> body)> done);

// One bundle into "<fileName>.part" in `folder` (resuming a part an earlier
// try left), checked and given its final name by CompletePartFile on the
// package worker. Up to `attempts` tries; try n goes to the main host when
// `firstTry` + n is even, else to the fallback. `done` runs on the package
// worker, or on the HTTP worker once the library is gone, with the error of
// the last try (empty on success). Downloaders and loads that fetch on demand
// both come here, so every bundle request is built in one place.
struct BundleFetch {
    std::shared_ptr<IRemoteServices> remote;
    std::filesystem::path folder;
    BundleInfo info;
    std::chrono::milliseconds stallTimeout{60'000};
    int attempts = 1;
    int firstTry = 0;
    bool syncFolder = true;
};
void FetchBundleFile(BundleFetch fetch, std::stop_token cancel, std::function<void(std::string error)> done);

// Deletes the files in `folder` that none of `versions` (the first one names
// the package) nor the version its saved version file names still use.
// Logs each removal; a file that cannot be removed stays.
void RemoveObsoleteFiles(const std::filesystem::path& folder, const std::vector<std::shared_ptr<const Manifest>>& versions);

class UpdatePackageVersionOperation final : public AsyncState {
public:
    const std::string& PackageName() const noexcept { return mPackageName; }
    const std::string& PackageVersion() const noexcept { return mPackageVersion; }

private:
    friend class ResourcePackage;
    std::string mPackageName;
    std::string mPackageVersion;
};

class UpdatePackageManifestOperation final : public AsyncState {
public:
    const std::string& PackageName() const noexcept { return mPackageName; }

private:
    friend class ResourcePackage;
    std::string mPackageName;
};

// Fetches bundles into the package's cache, at most N at once, each checked
// against the manifest before it gets its final name. Main thread only; its
// notifications run there.
class ResourceDownloaderOperation final : public AsyncState, public std::enable_shared_from_this<ResourceDownloaderOperation> {
public:
    using OverCallback = std::function<void(bool succeeded)>;
    using ProgressCallback = std::function<void(std::int32_t totalCount, std::int32_t currentCount, std::int64_t totalBytes,
                                                std::int64_t currentBytes)>;
    using ErrorCallback = std::function<void(const std::string& fileName, const std::string& error)>;
    using StartCallback = std::function<void(const std::string& fileName, std::int64_t sizeBytes)>;

    struct Settings {
        std::shared_ptr<IRemoteServices> remote;
        std::filesystem::path cacheFolder;
        int maxConcurrent = 10;
        int retries = 3;
        std::chrono::milliseconds stallTimeout{60'000};
        // The version the files belong to; once all of them are in, the
        // cache drops what this version no longer lists.
        std::shared_ptr<const Manifest> manifest;
        // The package's active version when they are all in; its files stay.
        std::function<std::shared_ptr<const Manifest>()> active;
    };
    ResourceDownloaderOperation(std::string packageName, std::vector<BundleInfo> files, Settings settings);
    ~ResourceDownloaderOperation() override;

    const std::string& PackageName() const noexcept { return mPackageName; }
    std::int32_t TotalDownloadCount() const noexcept { return static_cast<std::int32_t>(mFiles.size()); }
    std::int64_t TotalDownloadBytes() const noexcept { return mTotalBytes; }
    std::int32_t CurrentDownloadCount() const noexcept { return mDoneCount; }
    std::int64_t CurrentDownloadBytes() const noexcept { return mDoneBytes; }
    float Progress() const noexcept override;

    void AddOnDownloadOver(OverCallback callback) { mOver.push_back(std::move(callback)); }
    void AddOnDownloadProgress(ProgressCallback callback) { mProgressCallbacks.push_back(std::move(callback)); }
    void AddOnDownloadError(ErrorCallback callback) { mErrorCallbacks.push_back(std::move(callback)); }
    void AddOnStartDownloadFile(StartCallback callback) { mStart.push_back(std::move(callback)); }

    // Takes over the files of `other` that this one does not have yet; both
    // must belong to the same package and neither may have begun.
    void Combine(const ResourceDownloaderOperation& other);
    void BeginDownload();
    // Stops the files in flight; they start over on resume.
    void PauseDownload();
    void ResumeDownload();
    void CancelDownload();
    // The number of requests in flight (tests).
    int InFlight() const noexcept { return mInFlight; }

private:
    struct File {
        BundleInfo info;
        int tries = 0;
        bool running = false;
        bool done = false;
        bool failed = false;
        std::string lastError;
        std::unique_ptr<std::stop_source> stop;
    };
    void Pump();
    void Launch(std::size_t index);
    void Landed(std::size_t index, std::string error);
    void StopAll();
    void FinishIfDone();

    std::string mPackageName;
    std::vector<File> mFiles;
    Settings mSettings;
    std::int64_t mTotalBytes = 0;
    std::int32_t mDoneCount = 0;
    std::int64_t mDoneBytes = 0;
    int mInFlight = 0;
    bool mBegun = false;
    bool mPaused = false;
    bool mCancelled = false;
    // Answers of stopped requests carry an older generation and are dropped.
    std::uint64_t mGeneration = 0;
    std::vector<OverCallback> mOver;
    std::vector<ProgressCallback> mProgressCallbacks;
    std::vector<ErrorCallback> mErrorCallbacks;
    std::vector<StartCallback> mStart;
};

}  // namespace Packages
