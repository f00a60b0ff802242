#pragma once

#include "framework/asset/IInitPackageOperation.h"
#include "framework/asset/IPackageDownloaderOperation.h"
#include "framework/asset/IUpdatePackageManifestOperation.h"
#include "framework/asset/IUpdatePackageVersionOperation.h"
#include "framework/base/Delegate.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Framework::Testing {

// How one package operation of the fake asset helper ends.
struct FakeOperationScript {
    // Frames (FakeAssetHelper::NextFrame) before it ends; 0 ends it at once
    // (a downloader inside BeginDownload); negative never.
    int frames = 0;
    // Stays hidden behind Error() until the operation is done.
    std::string error;  // empty: success
    std::string packageVersion = "v2";
    // Downloaders: totals known at creation, one progress report
    // (count, bytes) per frame after BeginDownload, then the end.
    std::int32_t totalCount = 0;
    // The totals are given by the script and not summed from the reports, so the two have to be
    // kept consistent by whoever writes it.
    std::int64_t totalBytes = 0;
    // Each pair holds running values that replace the current ones, not increments: {1, 10} then
    // {2, 30} leaves count 2 and 30 bytes.
    std::vector<std::pair<std::int32_t, std::int64_t>> progress;
    std::int64_t durationMs = 0;
};

// One pending or finished operation of any of the four kinds.
class FakePackageOperation : public Asset::IInitPackageOperation,
                             public Asset::IUpdatePackageVersionOperation,
                             public Asset::IUpdatePackageManifestOperation,
                             public Asset::IPackageDownloaderOperation {
public:
    // With downloader false and frames 0 the object is already done when the constructor returns.
    FakePackageOperation(std::string packageName, FakeOperationScript script, bool downloader);

    // One frame: a progress report or the end when due.
    void Tick();
    bool Cancelled() const noexcept { return mCancelled; }
    // Tells a downloader that was merely created from one that was started; other kinds stay false
    // unless BeginDownload is called on them.
    bool Began() const noexcept { return mBegan; }

    std::string PackageVersion() const override { return mScript.packageVersion; }
    std::string PackageName() const override { return mPackageName; }
    // Empty means either still pending or succeeded, so read it together with IsDone.
    std::string Error() const override { return mDone ? mScript.error : std::string(); }
    // Jumps from 0 to 1 at the end; partial download progress shows only in the current counts and
    // the progress callback.
    float Progress() const override { return mDone ? 1.0f : 0.0f; }
    bool IsDone() const override { return mDone; }
    // Finish sets a plain result even for a scripted error, so a failure has to be read from
    // Error().
    Completion<> Task() const override { return mCompletion; }
    IRoutine* GetEnumerator() override { return nullptr; }

    void AddCompleted(Asset::IInitPackageOperation::CompletedHandler handler) override;
    // The four completion lists are separate because each handler takes a pointer to its own
    // interface; the parameter type picks the overload.
    void RemoveCompleted(Asset::IInitPackageOperation::CompletedHandler handler) override { mInit.Remove(handler); }
    void AddCompleted(Asset::IUpdatePackageVersionOperation::CompletedHandler handler) override;
    void RemoveCompleted(Asset::IUpdatePackageVersionOperation::CompletedHandler handler) override {
        mVersion.Remove(handler);
    }
    void AddCompleted(Asset::IUpdatePackageManifestOperation::CompletedHandler handler) override;
    void RemoveCompleted(Asset::IUpdatePackageManifestOperation::CompletedHandler handler) override {
        mManifest.Remove(handler);
    }
    void AddCompleted(Asset::IPackageDownloaderOperation::CompletedHandler handler) override;
    void RemoveCompleted(Asset::IPackageDownloaderOperation::CompletedHandler handler) override {
        mDownload.Remove(handler);
    }

    // Answered from the script even before BeginDownload, so a caller can show the size before it
    // starts the download.
    std::int32_t TotalDownloadCount() const override { return mScript.totalCount; }
    std::int64_t TotalDownloadBytes() const override { return mScript.totalBytes; }
    std::int32_t CurrentDownloadCount() const override { return mCurrentCount; }
    std::int64_t CurrentDownloadBytes() const override { return mCurrentBytes; }
    // Zero until the end, then the scripted duration; current and total give the same value.
    std::int64_t CurrentDownloadDuration() const override { return mDone ? mScript.durationMs : 0; }
    std::int64_t TotalDownloadDuration() const override { return mDone ? mScript.durationMs : 0; }
    // Handlers for download over, error and file start are dropped. A test learns of the end, good
    // or bad, through AddCompleted.
    void AddOnDownloadOverCallback(DownloadOverHandler) override {}
    void RemoveOnDownloadOverCallback(DownloadOverHandler) override {}
    // Called by Tick with total count, current count, total bytes and current bytes, in that
    // order. Finish does not call it, so the jump to the totals brings no extra report.
    void AddOnDownloadProgressCallback(DownloadProgressHandler handler) override { mProgress.Add(handler); }
    void RemoveOnDownloadProgressCallback(DownloadProgressHandler handler) override { mProgress.Remove(handler); }
    void AddOnDownloadErrorCallback(DownloadErrorHandler) override {}
    void RemoveOnDownloadErrorCallback(DownloadErrorHandler) override {}
    void AddOnStartDownloadFileCallback(StartDownloadFileHandler) override {}
    void RemoveOnStartDownloadFileCallback(StartDownloadFileHandler) override {}
    void Combine(IPackageDownloaderOperation*) override {}
    void BeginDownload() override;
    // Pausing has no effect: ticks go on delivering reports and counting frames.
    void PauseDownload() override {}
    void ResumeDownload() override {}
    // Tick returns early from now on, so a pending operation gets no more reports from it and is
    // not ended by it. IsDone stays false and the completion handlers stay uncalled.
    void CancelDownload() override { mCancelled = true; }

private:
    // Meant to run once per operation; Tick ensures this for its part by returning early when
    // mDone is set.
    void Finish();

    std::string mPackageName;
    FakeOperationScript mScript;
    bool mDownloader;
    bool mBegan = false;
    bool mCancelled = false;
    bool mDone = false;
    // Counts only ticks that carried no progress report, and for a downloader only those after
    // BeginDownload.
    int mFrames = 0;
    // Index of the next report to deliver; once it equals the size of progress, ticks start
    // counting frames.
    std::size_t mNextProgress = 0;
    std::int32_t mCurrentCount = 0;
    std::int64_t mCurrentBytes = 0;
    Completion<> mCompletion;
    MulticastDelegate<void(Asset::IInitPackageOperation*)> mInit;
    MulticastDelegate<void(Asset::IUpdatePackageVersionOperation*)> mVersion;
    MulticastDelegate<void(Asset::IUpdatePackageManifestOperation*)> mManifest;
    MulticastDelegate<void(Asset::IPackageDownloaderOperation*)> mDownload;
    MulticastDelegate<void(std::int32_t, std::int32_t, std::int64_t, std::int64_t)> mProgress;
};

// Scripts per kind, taken in order; with none left an operation succeeds at once.
struct FakePackageScripts {
    // The queues are independent. The caller passes the one to draw from to Make, along with a
    // matching downloader flag.
    std::deque<FakeOperationScript> init, version, manifest, download;
    // Every operation made, in order, for ticking and inspection.
    std::vector<std::shared_ptr<FakePackageOperation>> made;

    // An empty queue gives a default script: 0 frames, no error, version "v2". A downloader made
    // from it still waits for BeginDownload.
    std::shared_ptr<FakePackageOperation> Make(std::deque<FakeOperationScript>& scripts, std::string packageName,
                                               bool downloader);
    void Tick();
};

}  // namespace Framework::Testing
