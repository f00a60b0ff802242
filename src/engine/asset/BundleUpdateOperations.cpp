/*
 * Wraps the package library's download operation, relays its four notifications to the registered
 * handlers and times the transfer. Begin, pause and resume drive an optional stopwatch; completion
 * and cancellation both go through StopInto, which stores the final time as the total and drops
 * the stopwatch. The current duration comes from the stopwatch while it exists, afterwards from
 * that total.
 */
#include "engine/asset/BundleUpdateOperations.h"

#include "framework/base/Clock.h"
#include "framework/base/Exceptions.h"

namespace Framework::Asset {

void BundlePackageDownloaderOperation::Stopwatch::Start() {
    // Starting a running stopwatch keeps its first start, so a resume without a pause loses no
    // time.
    if (!startedNs) startedNs = Clock::Current().MonotonicNanoseconds();
}

void BundlePackageDownloaderOperation::Stopwatch::Stop() {
    if (!startedNs) return;
    elapsedNs += Clock::Current().MonotonicNanoseconds() - *startedNs;
    startedNs.reset();
}

std::int64_t BundlePackageDownloaderOperation::Stopwatch::ElapsedMs() const {
    // Runs are summed in nanoseconds and divided once: two runs of 600,000 ns give 1 ms, where
    // dividing each would give 0.
    std::int64_t ns = elapsedNs;
    if (startedNs) ns += Clock::Current().MonotonicNanoseconds() - *startedNs;
    return ns / 1'000'000;
}

BundlePackageDownloaderOperation::BundlePackageDownloaderOperation(std::shared_ptr<Packages::ResourceDownloaderOperation> operation)
    : BundleOperationAdapter(std::move(operation)) {
    ListenForCompletion([this] { StopInto(); });
    // The operation is shared and can outlive this wrapper. Once the destructor resets mAlive,
    // lock() yields null and the handlers no longer touch `this`.
    std::weak_ptr<bool> alive = mAlive;
    mOperation->AddOnDownloadOver([this, alive](bool succeeded) {
        if (alive.lock() && !mOnDownloadOverCallback.Empty()) mOnDownloadOverCallback.Invoke(succeeded);
    });
    mOperation->AddOnDownloadProgress([this, alive](std::int32_t totalCount, std::int32_t currentCount, std::int64_t,
                                                    std::int64_t currentBytes) {
        if (alive.lock() && !mOnDownloadProgressCallback.Empty()) {
            // The library's third argument is ignored; the total is read from the operation at the
            // time of the call.
            mOnDownloadProgressCallback.Invoke(totalCount, currentCount, mOperation->TotalDownloadBytes(), currentBytes);
        }
    });
    mOperation->AddOnDownloadError([this, alive](const std::string& fileName, const std::string& error) {
        if (alive.lock() && !mOnDownloadErrorCallback.Empty()) {
            mOnDownloadErrorCallback.Invoke(std::string_view(fileName), std::string_view(error));
        }
    });
    mOperation->AddOnStartDownloadFile([this, alive](const std::string& fileName, std::int64_t size) {
        if (alive.lock() && !mOnStartDownloadFileCallback.Empty()) mOnStartDownloadFileCallback.Invoke(std::string_view(fileName), size);
    });
}

BundlePackageDownloaderOperation::~BundlePackageDownloaderOperation() { mAlive.reset(); }

std::int64_t BundlePackageDownloaderOperation::CurrentDownloadDuration() const {
    return _downloadTimeCounter ? _downloadTimeCounter->ElapsedMs() : mTotalDownloadDuration;
}

void BundlePackageDownloaderOperation::Combine(IPackageDownloaderOperation* downloader) {
    auto* other = dynamic_cast<BundlePackageDownloaderOperation*>(downloader);
    // A null pointer fails the cast too and ends here.
    if (!other) throw ArgumentException("Only a BundlePackageDownloaderOperation can be combined with this downloader.");
    mOperation->Combine(*other->mOperation);
}

void BundlePackageDownloaderOperation::BeginDownload() {
    _downloadTimeCounter = Stopwatch{};
    _downloadTimeCounter->Start();
    mOperation->BeginDownload();
}

void BundlePackageDownloaderOperation::PauseDownload() {
    mOperation->PauseDownload();
    if (_downloadTimeCounter) _downloadTimeCounter->Stop();
}

void BundlePackageDownloaderOperation::ResumeDownload() {
    if (!_downloadTimeCounter) _downloadTimeCounter = Stopwatch{};
    _downloadTimeCounter->Start();
    mOperation->ResumeDownload();
}

void BundlePackageDownloaderOperation::CancelDownload() {
    mOperation->CancelDownload();
    // If cancelling has already run StopInto through the completion listener, this second call
    // finds no stopwatch and leaves the total alone.
    StopInto();
}

void BundlePackageDownloaderOperation::StopInto() {
    if (!_downloadTimeCounter) return;
    _downloadTimeCounter->Stop();
    mTotalDownloadDuration = _downloadTimeCounter->ElapsedMs();
    _downloadTimeCounter.reset();
}

}  // namespace Framework::Asset
