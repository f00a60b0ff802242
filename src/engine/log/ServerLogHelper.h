#pragma once

#include "framework/base/Delegate.h"
#include "framework/log/ILogHelper.h"
#include "platform/engine/services/Console.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Framework::Http {
class IHttpManager;
}

namespace EngineFramework {

// Writes framework messages to the engine's console and, separately, collects
// the console's errors and exceptions (its own included) and posts them in
// batches of five to the log server. What is not known to have arrived is
// never given up: a failed batch goes back to the front of the cache, and at
// Destroy everything unsent is saved to "exception/exception.log" in the
// persistent folder, which InitDone of the next run uploads and which is
// deleted once that upload succeeded. Delivery is at least once: a batch in
// flight at Destroy is saved as well. After a failed upload the sink waits
// before it sends again (one second, doubling to a minute; a success ends
// the wait). The cap counts the batches in flight, and a saved file larger
// than the cap is not read but counted as dropped.
//
// Entries may arrive on any thread; uploads go through the HTTP manager on
// the main thread (an upload reached elsewhere is posted there).
class ServerLogHelper final : public Framework::ILogHelper, public std::enable_shared_from_this<ServerLogHelper> {
public:
    static constexpr std::size_t kDefaultMaxCacheBytes = std::size_t{1} << 20;

    // Subscribes to the console's messages and has the console attach full
    // stacks to errors and exceptions. The paths come from the persistent
    // folder as it is now.
    static std::shared_ptr<ServerLogHelper> Create();
    ~ServerLogHelper() override;
    ServerLogHelper(const ServerLogHelper&) = delete;
    ServerLogHelper& operator=(const ServerLogHelper&) = delete;

    // To the console only; a Fatal message raises FrameworkException.
    void Log(Framework::LogLevel level, std::string_view message) override;
    void LogException(const std::exception& exception) override;
    // Uploads what the previous run saved. Main thread.
    void InitDone() override;
    // Stops collecting and saves what is unsent. Main thread; file errors
    // reach the caller.
    void Destroy() override;

    // Main thread.
    void SetServerUrl(std::string url);
    // The registry's HTTP manager, looked up at each use so that one the
    // registry has shut down is never reached; none while there is none.
    static Framework::Http::IHttpManager* HttpManager();
    // One upload of `content`; kept in the cache when it cannot go now.
    void PushLogInfo(std::string content);
    // Uploads the cache when there is a URL and an HTTP manager.
    void Flush();
    void AddOneNewLog(std::string entry);
    // The console's notification: errors and exceptions become entries
    // "condition\nstack".
    void ReceiveMessage(std::string_view condition, std::string_view stackTrace, Engine::LogType type);

    // The bound on the cached and on the saved text, in bytes: the oldest
    // entries go first, and the next upload begins with a line telling how
    // many.
    void SetMaxCacheBytes(std::size_t bytes);
    const std::string& ExceptionCachePath() const noexcept { return mExceptionCachePath; }
    // The number of entries waiting in the cache.
    std::size_t CachedCount() const;
    // Runs while saving, once the new file is complete and before it
    // replaces the old one (tests stop the writer there).
    void SetBeforeReplaceHook(std::function<void()> hook);

private:
    struct Entry {
        std::string text;
        // Read from the exception file: its upload lets the file go.
        bool saved = false;
        // How many log entries the text holds (the saved file holds many).
        std::size_t count = 1;
    };
    struct SavedFile {
        std::optional<Entry> entry;
        // Entries of a file too large to read.
        std::size_t dropped = 0;
    };
    struct Batch {
        std::uint64_t id = 0;
        std::vector<Entry> entries;
        std::size_t dropped = 0;
    };

    ServerLogHelper();

    // Sends now, or puts the entries back at the front of the cache.
    void Upload(std::vector<Entry> entries, std::size_t dropped);
    void Uploaded(std::uint64_t id, bool failed);
    void PostFlush();
    void ReturnLocked(std::vector<Entry> entries, std::size_t dropped);
    void PushLocked(Entry entry);
    void TrimLocked();
    std::string DroppedLine(std::size_t dropped) const;
    // No entry when there is no saved file, or when it is larger than the
    // cap (it is deleted then); raises FrameworkException when it cannot be
    // read.
    SavedFile ReadSavedFile() const;
    void RemoveSavedFile() const;
    bool WaitingLocked(std::int64_t nowNs) const noexcept;
    void ScheduleRetry(std::int64_t milliseconds);
    void RetryDue();

    std::string mExceptionCachePath;
    // How many entries the saved file holds.
    std::string mExceptionCountPath;
    std::string mExceptionFolder;
    int mCacheCount = 5;
    std::string mUrl;

    mutable std::mutex mMutex;
    std::deque<Entry> mLogContentCaches;
    std::size_t mCachedBytes = 0;
    std::size_t mDropped = 0;
    std::size_t mMaxCacheBytes = kDefaultMaxCacheBytes;
    std::vector<Batch> mInFlight;
    std::size_t mInFlightBytes = 0;
    // The wait after the last failed upload, and when it ends (monotonic).
    std::int64_t mRetryDelayMs = 0;
    std::int64_t mRetryAtNs = 0;
    bool mRetryScheduled = false;
    std::uint64_t mLastBatchId = 0;
    bool mSavedFileRead = false;
    bool mDestroyed = false;

    std::atomic<bool> mFlushPosted{false};
    std::function<void()> mBeforeReplace;
    Framework::Subscription mConsoleSubscription;
};

}  // namespace EngineFramework
