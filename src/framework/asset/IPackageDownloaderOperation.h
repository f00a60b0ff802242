/*
 * Describes one package download that the caller steers and watches. The operation comes from
 * DownloadPackage; handlers are attached, BeginDownload starts the transfer, and pause, resume or
 * cancel act on it from there. Progress can be polled through the counters or received through
 * callbacks for file start, progress, error and end.
 */
#pragma once

#include "framework/base/Completion.h"
#include "framework/base/Delegate.h"
#include "framework/base/Routine.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace Framework::Asset {

class IPackageDownloaderOperation {
public:
    using DownloadOverHandler = Delegate<void(bool succeeded)>;
    using DownloadProgressHandler = Delegate<void(std::int32_t totalDownloadCount, std::int32_t currentDownloadCount,
                                                  std::int64_t totalDownloadBytes, std::int64_t currentDownloadBytes)>;
    using DownloadErrorHandler = Delegate<void(std::string_view fileName, std::string_view error)>;
    using StartDownloadFileHandler = Delegate<void(std::string_view fileName, std::int64_t sizeBytes)>;
    using CompletedHandler = Delegate<void(IPackageDownloaderOperation*)>;

    virtual ~IPackageDownloaderOperation() = default;

    virtual std::int32_t TotalDownloadCount() const = 0;
    // 64 bits, because a package may exceed the 2,147,483,647 bytes an int32 can count; the
    // download counts stay 32-bit.
    virtual std::int64_t TotalDownloadBytes() const = 0;
    virtual std::int32_t CurrentDownloadCount() const = 0;
    virtual std::int64_t CurrentDownloadBytes() const = 0;
    // Milliseconds.
    virtual std::int64_t CurrentDownloadDuration() const = 0;
    virtual std::int64_t TotalDownloadDuration() const = 0;
    virtual void AddOnDownloadOverCallback(DownloadOverHandler handler) = 0;
    // Removal takes the handler, not a token, so a subscriber has to keep the delegate it added.
    virtual void RemoveOnDownloadOverCallback(DownloadOverHandler handler) = 0;
    virtual void AddOnDownloadProgressCallback(DownloadProgressHandler handler) = 0;
    virtual void RemoveOnDownloadProgressCallback(DownloadProgressHandler handler) = 0;
    virtual void AddOnDownloadErrorCallback(DownloadErrorHandler handler) = 0;
    virtual void RemoveOnDownloadErrorCallback(DownloadErrorHandler handler) = 0;
    virtual void AddOnStartDownloadFileCallback(StartDownloadFileHandler handler) = 0;
    virtual void RemoveOnStartDownloadFileCallback(StartDownloadFileHandler handler) = 0;
    virtual std::string PackageName() const = 0;
    virtual std::string Error() const = 0;
    virtual float Progress() const = 0;
    virtual bool IsDone() const = 0;
    // Passes the operation itself to the handler, whereas the download-over callback passes only a
    // success flag.
    virtual void AddCompleted(CompletedHandler handler) = 0;
    virtual void RemoveCompleted(CompletedHandler handler) = 0;
    virtual Completion<> Task() const = 0;
    virtual IRoutine* GetEnumerator() = 0;
    // A raw pointer, so the signature transfers no ownership of the other downloader.
    virtual void Combine(IPackageDownloaderOperation* downloader) = 0;
    virtual void BeginDownload() = 0;
    virtual void PauseDownload() = 0;
    virtual void ResumeDownload() = 0;
    virtual void CancelDownload() = 0;
};

}  // namespace Framework::Asset
