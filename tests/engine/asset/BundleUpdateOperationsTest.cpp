// The asset manager's update adapters over the library's operations, timed
// on a manual clock.
#include "platform/packages/PackageFixture.h"

#include "engine/asset/BundleUpdateOperations.h"
#include "framework/base/Clock.h"
#include "framework/base/Exceptions.h"
#include "platform/packages/runtime/Services.h"

namespace {

using Framework::Asset::BundlePackageDownloaderOperation;
using Framework::Asset::IPackageDownloaderOperation;
using namespace std::chrono_literals;

// Nothing listens on port 1: every try fails at once, but only lands when
// the main thread runs a frame.
class DeadHosts final : public Packages::IRemoteServices {
public:
    std::string GetRemoteMainURL(std::string_view fileName) override { return "http://127.0.0.1:1/" + std::string(fileName); }
    // The fallback is the same dead address, so switching hosts cannot rescue a download.
    std::string GetRemoteFallbackURL(std::string_view fileName) override { return GetRemoteMainURL(fileName); }
};

// Notes what each callback receives. The duration is read inside Completed, so it shows what the
// adapter reports at that moment and not afterwards.
struct Seen {
    std::vector<std::int64_t> durationsAtCompletion;
    std::vector<std::string> errors;
    std::vector<bool> over;
    BundlePackageDownloaderOperation* adapter = nullptr;
    void Completed(IPackageDownloaderOperation* op) { durationsAtCompletion.push_back(op->TotalDownloadDuration()); }
    // The file name comes first, followed by a space, which the prefix check on "art_00.bundle "
    // relies on.
    void Error(std::string_view file, std::string_view error) { errors.push_back(std::string(file) + " " + std::string(error)); }
    void Over(bool ok) { over.push_back(ok); }
};

class BundleUpdateOperationsTest : public Testing::PackageFixture {
protected:
    // Wraps a library operation with a single 10-byte file, hence the count of 1 and the 10 bytes
    // the tests expect. mLibrary keeps the operation so that a test can run frames on it directly.
    std::shared_ptr<BundlePackageDownloaderOperation> Downloader() {
        Packages::BundleInfo info;
        info.name = "art";
        info.fileName = "art_00.bundle";
        info.size = 10;
        Packages::ResourceDownloaderOperation::Settings settings;
        settings.remote = std::make_shared<DeadHosts>();
        settings.cacheFolder = mFolder / "cache";
        mLibrary = std::make_shared<Packages::ResourceDownloaderOperation>("Fixture", std::vector{info}, settings);
        return std::make_shared<BundlePackageDownloaderOperation>(mLibrary);
    }

    Framework::ManualClock mClock;
    // Declared after mClock because it refers to it: members are built in this order and destroyed
    // in reverse, so the clock outlives the scope that uses it.
    Framework::ScopedClock mScoped{mClock};
    std::shared_ptr<Packages::ResourceDownloaderOperation> mLibrary;
};

TEST_F(BundleUpdateOperationsTest, PausedTimeIsNotCountedAndCancelRecordsTheElapsedTime) {
    auto d = Downloader();
    EXPECT_EQ(d->CurrentDownloadDuration(), 0);
    EXPECT_EQ(d->TotalDownloadDuration(), 0);
    EXPECT_EQ(d->TotalDownloadCount(), 1);
    EXPECT_EQ(d->TotalDownloadBytes(), 10);
    d->BeginDownload();
    mClock.Advance(100ms);
    EXPECT_EQ(d->CurrentDownloadDuration(), 100);
    d->PauseDownload();
    mClock.Advance(5s);
    EXPECT_EQ(d->CurrentDownloadDuration(), 100);  // the paused stopwatch still exists
    d->ResumeDownload();
    mClock.Advance(50ms);
    d->CancelDownload();
    // Cancel records 100 ms before the pause plus 50 ms after it, without the 5 s between. The
    // stopwatch stops too, so the extra second below adds nothing.
    EXPECT_EQ(d->TotalDownloadDuration(), 150);
    EXPECT_EQ(d->CurrentDownloadDuration(), 150);
    mClock.Advance(1s);
    EXPECT_EQ(d->CurrentDownloadDuration(), 150);
}

TEST_F(BundleUpdateOperationsTest, BeginDownloadRestartsTheStopwatchFromZero) {
    auto d = Downloader();
    d->BeginDownload();
    mClock.Advance(70ms);
    // Beginning again without a cancel drops the 70 ms already measured, so only the next 20
    // count.
    d->BeginDownload();
    mClock.Advance(20ms);
    EXPECT_EQ(d->CurrentDownloadDuration(), 20);
    d->CancelDownload();
    d->BeginDownload();
    mClock.Advance(5ms);
    EXPECT_EQ(d->CurrentDownloadDuration(), 5);
    // The total still holds the 20 ms recorded by the cancel. A new run resets the current
    // duration but leaves the total alone while it is under way.
    EXPECT_EQ(d->TotalDownloadDuration(), 20);
}

TEST_F(BundleUpdateOperationsTest, TheDurationIsSetBeforeCompletedRunsAndErrorsAreForwarded) {
    auto d = Downloader();
    Seen seen;
    d->AddCompleted(Framework::MakeDelegate<&Seen::Completed>(&seen));
    d->AddOnDownloadErrorCallback(Framework::MakeDelegate<&Seen::Error>(&seen));
    d->AddOnDownloadOverCallback(Framework::MakeDelegate<&Seen::Over>(&seen));
    d->BeginDownload();
    mClock.Advance(30ms);
    // Runs frames until the library's operation has ended, which is when the failure reaches the
    // adapter. The manual clock stands still meanwhile, so the recorded duration is exactly 30.
    ASSERT_TRUE(Frames(mLibrary));
    EXPECT_EQ(seen.durationsAtCompletion, std::vector<std::int64_t>{30});
    // One file gives one error, however many tries were made for it.
    ASSERT_EQ(seen.errors.size(), 1u);
    // rfind with position 0 only matches at the start, so this is a prefix test.
    EXPECT_EQ(seen.errors[0].rfind("art_00.bundle ", 0), 0u);
    EXPECT_EQ(seen.over, std::vector<bool>{false});
    EXPECT_NE(d->Error().find("art_00.bundle"), std::string::npos);
    // Added once done: runs at once and is not kept.
    d->AddCompleted(Framework::MakeDelegate<&Seen::Completed>(&seen));
    EXPECT_EQ(seen.durationsAtCompletion.size(), 2u);
}

TEST_F(BundleUpdateOperationsTest, CombineTakesOnlyThisKindOfDownloader) {
    auto d = Downloader();
    EXPECT_THROW(d->Combine(nullptr), Framework::ArgumentException);
    Packages::BundleInfo other;
    other.name = "more";
    other.fileName = "more_00.bundle";
    other.size = 5;
    // This downloader is never started, so default settings without hosts or a cache folder are
    // enough.
    auto second = std::make_shared<BundlePackageDownloaderOperation>(
        std::make_shared<Packages::ResourceDownloaderOperation>("Fixture", std::vector{other}, Packages::ResourceDownloaderOperation::Settings{}));
    d->Combine(second.get());
    // The totals become 1 + 1 = 2 files and 10 + 5 = 15 bytes. Counting the second downloader
    // twice would give 3 files and 20 bytes.
    d->Combine(second.get());  // the same files once
    EXPECT_EQ(d->TotalDownloadCount(), 2);
    EXPECT_EQ(d->TotalDownloadBytes(), 15);
}

}  // namespace
