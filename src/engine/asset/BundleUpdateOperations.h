/*
 * Adapts three package library operations, the version update, the manifest update and the
 * download, to the framework's own interfaces. Each class hands the shared library operation to
 * its BundleOperationAdapter base and starts listening for completion in its constructor. The two
 * update classes add little to that, while the downloader also forwards counts and sizes, keeps
 * handler lists of its own and measures time.
 */
#pragma once

#include "engine/asset/BundleHandles.h"
#include "framework/asset/IPackageDownloaderOperation.h"
#include "framework/asset/IUpdatePackageManifestOperation.h"
#include "framework/asset/IUpdatePackageVersionOperation.h"
#include "platform/packages/runtime/Remote.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace Framework::Asset {

class BundleUpdatePackageVersionOperation final
    : public EngineFramework::BundleOperationAdapter<IUpdatePackageVersionOperation,
                                                     Packages::UpdatePackageVersionOperation> {
public:
    explicit BundleUpdatePackageVersionOperation(std::shared_ptr<Packages::UpdatePackageVersionOperation> operation)
        : BundleOperationAdapter(std::move(operation)) {
        // Belongs in the constructor body, where the base already holds the operation.
        ListenForCompletion();
    }

    // Asked of the operation at each call; no copy is kept here that could go stale.
    std::string PackageVersion() const override { return mOperation->PackageVersion(); }
};

class BundleUpdatePackageManifestOperation final
    : public EngineFramework::BundleOperationAdapter<IUpdatePackageManifestOperation,
                                                     Packages::UpdatePackageManifestOperation> {
public:
    explicit BundleUpdatePackageManifestOperation(std::shared_ptr<Packages::UpdatePackageManifestOperation> operation)
        : BundleOperationAdapter(std::move(operation)) {
        ListenForCompletion();
    }
};

// Adds the download time, measured on Clock::Current()'s monotonic reading.
class BundlePackageDownloaderOperation final
    : public EngineFramework::BundleOperationAdapter<IPackageDownloaderOperation,
                                                     Packages::ResourceDownloaderOperation> {
public:
    explicit BundlePackageDownloaderOperation(std::shared_ptr<Packages::ResourceDownloaderOperation> operation);
    ~BundlePackageDownloaderOperation() override;

    std::int32_t TotalDownloadCount() const override { return mOperation->TotalDownloadCount(); }
    std::int64_t TotalDownloadBytes() const override { return mOperation->TotalDownloadBytes(); }
    std::int32_t CurrentDownloadCount() const override { return mOperation->CurrentDownloadCount(); }
    std::int64_t CurrentDownloadBytes() const override { return mOperation->CurrentDownloadBytes(); }
    // Milliseconds with pauses left out: 2 s of download, a 5 s pause and 1 s more give 3000.
    // Without a stopwatch it equals TotalDownloadDuration.
    std::int64_t CurrentDownloadDuration() const override;
    // Milliseconds, written when a timed download completes or is cancelled; while one runs, this
    // still shows the earlier value, 0 at first.
    std::int64_t TotalDownloadDuration() const override { return mTotalDownloadDuration; }
    // The value set here lasts until the next timed download ends and overwrites it.
    void SetTotalDownloadDuration(std::int64_t milliseconds) { mTotalDownloadDuration = milliseconds; }
    // Handlers go into lists owned by this wrapper. The library operation is subscribed to once,
    // in the constructor, so adding or removing a handler leaves that subscription as it is.
    void AddOnDownloadOverCallback(DownloadOverHandler handler) override { mOnDownloadOverCallback.Add(handler); }
    void RemoveOnDownloadOverCallback(DownloadOverHandler handler) override { mOnDownloadOverCallback.Remove(handler); }
    void AddOnDownloadProgressCallback(DownloadProgressHandler handler) override { mOnDownloadProgressCallback.Add(handler); }
    void RemoveOnDownloadProgressCallback(DownloadProgressHandler handler) override { mOnDownloadProgressCallback.Remove(handler); }
    void AddOnDownloadErrorCallback(DownloadErrorHandler handler) override { mOnDownloadErrorCallback.Add(handler); }
    void RemoveOnDownloadErrorCallback(DownloadErrorHandler handler) override { mOnDownloadErrorCallback.Remove(handler); }
    void AddOnStartDownloadFileCallback(StartDownloadFileHandler handler) override { mOnStartDownloadFileCallback.Add(handler); }
    void RemoveOnStartDownloadFileCallback(StartDownloadFileHandler handler) override {
        mOnStartDownloadFileCallback.Remove(handler);
    }
    // Raises ArgumentException for a downloader of another kind.
    void Combine(IPackageDownloaderOperation* downloader) override;
    // Replaces the stopwatch, so time from an earlier run is not carried over.
    void BeginDownload() override;
    void PauseDownload() override;
    // Continues the paused time, or starts from zero when no stopwatch exists, as after a cancel.
    void ResumeDownload() override;
    void CancelDownload() override;

private:
    // Elapsed time survives a pause; only a reset clears it.
    struct Stopwatch {
        // Sum of the finished runs; the run in progress is added only by ElapsedMs or Stop.
        std::int64_t elapsedNs = 0;
        // Set only while running. An empty optional marks the stopped state, so a clock reading of
        // 0 remains a valid start.
        std::optional<std::int64_t> startedNs;
        void Start();
        void Stop();
        std::int64_t ElapsedMs() const;
    };
    // Freezes the elapsed time into mTotalDownloadDuration; does nothing when there is no
    // stopwatch, so it can be called twice.
    void StopInto();

    EngineFramework::CallbackList<DownloadOverHandler> mOnDownloadOverCallback;
    EngineFramework::CallbackList<DownloadProgressHandler> mOnDownloadProgressCallback;
    EngineFramework::CallbackList<DownloadErrorHandler> mOnDownloadErrorCallback;
    EngineFramework::CallbackList<StartDownloadFileHandler> mOnStartDownloadFileCallback;
    // Present from BeginDownload or ResumeDownload until StopInto, also during a pause; its
    // presence decides which duration is reported as current.
    std::optional<Stopwatch> _downloadTimeCounter;
    std::int64_t mTotalDownloadDuration = 0;
    // The library's notifications outlive nothing: they check this first.
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
};

}  // namespace Framework::Asset
