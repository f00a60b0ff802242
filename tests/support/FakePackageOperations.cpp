/*
 * Plays scripted package operations frame by frame and announces their end. Make takes the next
 * script from a queue and keeps the new operation in a list; the scripts' Tick then advances the
 * operations in that list. Each end goes through Finish, which sets the final state before it
 * calls the handlers.
 */
#include "support/FakePackageOperations.h"

namespace Framework::Testing {

FakePackageOperation::FakePackageOperation(std::string packageName, FakeOperationScript script, bool downloader)
    : mPackageName(std::move(packageName)), mScript(std::move(script)), mDownloader(downloader) {
    // Such an operation is done before its caller can subscribe, which is why AddCompleted calls a
    // handler at once when mDone is already set.
    if (!mDownloader && mScript.frames == 0) Finish();
}

void FakePackageOperation::AddCompleted(Asset::IInitPackageOperation::CompletedHandler handler) {
    if (mDone) handler(this);
    else mInit.Add(handler);
}
void FakePackageOperation::AddCompleted(Asset::IUpdatePackageVersionOperation::CompletedHandler handler) {
    if (mDone) handler(this);
    else mVersion.Add(handler);
}
void FakePackageOperation::AddCompleted(Asset::IUpdatePackageManifestOperation::CompletedHandler handler) {
    if (mDone) handler(this);
    else mManifest.Add(handler);
}
void FakePackageOperation::AddCompleted(Asset::IPackageDownloaderOperation::CompletedHandler handler) {
    if (mDone) handler(this);
    else mDownload.Add(handler);
}

void FakePackageOperation::BeginDownload() {
    mBegan = true;
    // Scripted progress still needs ticks: with frames 0 and two reports, two ticks deliver them
    // and the third ends the download.
    if (mScript.frames == 0 && mScript.progress.empty()) Finish();
}

void FakePackageOperation::Tick() {
    if (mDone || mCancelled || (mDownloader && !mBegan)) return;
    // A tick spent on a report does not count towards frames. With three reports and frames 2,
    // ticks one to three report and the fifth ends it.
    if (mDownloader && mNextProgress < mScript.progress.size()) {
        const auto [count, bytes] = mScript.progress[mNextProgress++];
        mCurrentCount = count;
        mCurrentBytes = bytes;
        mProgress.Invoke(mScript.totalCount, count, mScript.totalBytes, bytes);
        return;
    }
    // Tested after the reports, so a never-ending downloader still delivers its scripted progress
    // first.
    if (mScript.frames < 0) return;
    if (++mFrames >= mScript.frames) Finish();
}

void FakePackageOperation::Finish() {
    // Set before the handlers run, so they see the final Error and counts, and one added from
    // inside a handler is called at once.
    mDone = true;
    // Success jumps to the totals whatever the last report said; a failed download keeps the
    // counts last reported.
    if (mDownloader && mScript.error.empty()) {
        mCurrentCount = mScript.totalCount;
        mCurrentBytes = mScript.totalBytes;
    }
    mCompletion.TrySetResult();
    mInit.Invoke(this);
    mVersion.Invoke(this);
    mManifest.Invoke(this);
    mDownload.Invoke(this);
}

std::shared_ptr<FakePackageOperation> FakePackageScripts::Make(std::deque<FakeOperationScript>& scripts,
                                                               std::string packageName, bool downloader) {
    FakeOperationScript script;
    if (!scripts.empty()) {
        script = std::move(scripts.front());
        scripts.pop_front();
    }
    auto operation = std::make_shared<FakePackageOperation>(std::move(packageName), std::move(script), downloader);
    made.push_back(operation);
    return operation;
}

void FakePackageScripts::Tick() {
    // A copy: a completion may start the next operation.
    const auto operations = made;
    // An operation made by a handler during this loop is not in the copy, so its first tick comes
    // with the next call.
    for (const auto& operation : operations) operation->Tick();
}

}  // namespace Framework::Testing
