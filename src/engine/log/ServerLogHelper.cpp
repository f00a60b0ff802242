/*
 * Collects errors and exceptions from the engine console and uploads them over HTTP, keeping
 * unsent entries for the next run. Upload turns entries into an in-flight batch; Uploaded then
 * discards the batch or returns it to the cache and schedules a retry. InitDone sends what an
 * earlier run saved, and Destroy writes what is still unsent to disk. Cache, batches, byte counts
 * and retry state are guarded by mMutex, which methods ending in Locked expect to be held. HTTP
 * requests are made outside the lock, since their completion takes it again.
 */
#include "engine/log/ServerLogHelper.h"

#include "engine/log/LogLine.h"
#include "framework/base/Clock.h"
#include "framework/base/Exceptions.h"
#include "framework/base/Type.h"
#include "framework/http/HttpRequestParam.h"
#include "framework/http/HttpResponseType.h"
#include "framework/http/IHttpManager.h"
#include "framework/io/ReadWholeFile.h"
#include "framework/io/ReplaceFile.h"
#include "framework/module/FrameworkManager.h"
#include "framework/utility/Text.h"
#include "platform/engine/Engine.h"
#include "platform/engine/services/app/Application.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <iterator>
#include <system_error>
#include <utility>

namespace EngineFramework {

namespace fs = std::filesystem;
using Framework::LogLevel;

namespace {

constexpr float kUploadTimeoutSeconds = 60;
// Failures in a row double the wait up to the cap: 1000, 2000, 4000, 8000, 16000, 32000, then
// 60000 milliseconds.
constexpr std::int64_t kFirstRetryMs = 1000;
constexpr std::int64_t kMaxRetryMs = 60'000;

// Monotonic, so a change of the wall clock does not stretch or cut the retry wait.
std::int64_t NowNs() { return Framework::Clock::Current().MonotonicNanoseconds(); }

std::size_t Bytes(const auto& entries) {
    std::size_t bytes = 0;
    for (const auto& entry : entries) bytes += entry.text.size();
    return bytes;
}

}  // namespace

// A factory, because the subscription needs a weak pointer to the helper, which exists only once a
// shared pointer owns it.
std::shared_ptr<ServerLogHelper> ServerLogHelper::Create() {
    std::shared_ptr<ServerLogHelper> helper(new ServerLogHelper());
    helper->mConsoleSubscription = Engine::Console::LogMessageReceived().Subscribe(
        [weak = std::weak_ptr<ServerLogHelper>(helper)](std::string_view condition, std::string_view stackTrace,
                                                        Engine::LogType type) {
            if (auto self = weak.lock()) self->ReceiveMessage(condition, stackTrace, type);
        });
    // Entries contain the console's stack text, so full traces are requested for the two types
    // that ReceiveMessage keeps.
    Engine::Console::SetFullStackTrace(Engine::LogType::Exception, true);
    Engine::Console::SetFullStackTrace(Engine::LogType::Error, true);
    return helper;
}

ServerLogHelper::ServerLogHelper()
    : mExceptionCachePath(Engine::Application::PersistentDataPath() + "/exception/exception.log"),
      mExceptionCountPath(Engine::Application::PersistentDataPath() + "/exception/exception.count"),
      mExceptionFolder(Engine::Application::PersistentDataPath() + "/exception") {}

ServerLogHelper::~ServerLogHelper() = default;

// Nothing is cached here directly: uploads are fed by the console subscription, whose handler
// filters by type.
void ServerLogHelper::Log(LogLevel level, std::string_view message) {
    switch (level) {
        case LogLevel::Debug:
        case LogLevel::Info: Engine::Console::Log(FormatLogLine(level, message)); break;
        case LogLevel::Warning: Engine::Console::LogWarning(FormatLogLine(level, message)); break;
        case LogLevel::Error: Engine::Console::LogError(FormatLogLine(level, message)); break;
        case LogLevel::Fatal: throw Framework::FrameworkException(FormatLogLine(level, message));
    }
}

void ServerLogHelper::LogException(const std::exception& exception) { Engine::Console::LogException(exception); }

void ServerLogHelper::ReceiveMessage(std::string_view condition, std::string_view stackTrace, Engine::LogType type) {
    if (type != Engine::LogType::Error && type != Engine::LogType::Exception) return;
    AddOneNewLog(Framework::Utility::Text::Format("{0}\n{1}", condition, stackTrace));
}

void ServerLogHelper::AddOneNewLog(std::string entry) {
    bool full = false;
    {
        std::lock_guard lock(mMutex);
        if (mDestroyed) return;
        PushLocked(Entry{std::move(entry)});
        // Read after PushLocked has trimmed, so an entry that was dropped at once does not count.
        full = static_cast<std::ptrdiff_t>(mLogContentCaches.size()) >= mCacheCount;
    }
    // Flush takes mMutex itself, so it runs after the block above has released it.
    if (full) Flush();
}

void ServerLogHelper::Flush() {
    if (!Engine::IsMainThread()) {
        PostFlush();
        return;
    }
    // Checked before anything is taken out, so entries stay cached until there is a URL and a
    // manager.
    if (mUrl.empty() || HttpManager() == nullptr) return;
    std::vector<Entry> entries;
    std::size_t dropped = 0;
    {
        std::lock_guard lock(mMutex);
        if (mDestroyed || mLogContentCaches.empty()) return;
        entries.assign(std::make_move_iterator(mLogContentCaches.begin()),
                       std::make_move_iterator(mLogContentCaches.end()));
        mLogContentCaches.clear();
        mCachedBytes = 0;
        // The count travels with the batch: its notice heads the upload, and a failure brings it
        // back.
        dropped = std::exchange(mDropped, 0);
    }
    Upload(std::move(entries), dropped);
}

void ServerLogHelper::PostFlush() {
    // Many calls from other threads collapse into one posted task while the flag is set.
    if (mFlushPosted.exchange(true)) return;
    Engine::PostToMainThread([weak = weak_from_this()] {
        auto self = weak.lock();
        if (!self) return;
        // Cleared before Flush, so an entry that arrives during the flush can post another one.
        self->mFlushPosted = false;
        self->Flush();
    });
}

Framework::Http::IHttpManager* ServerLogHelper::HttpManager() {
    using Framework::Http::IHttpManager;
    // Without the networking library linked there is no manager to find.
    const std::string moduleName = Framework::FrameworkManager::ModuleTypeName(IHttpManager::FullName);
    if (Framework::TypeRegistry::Instance().CoreAssembly().GetType(moduleName) == nullptr) return nullptr;
    return Framework::FrameworkManager::GetManager<IHttpManager>();
}

// Bypasses the cache and its threshold; if sending is not possible now, Upload puts the content
// into the cache.
void ServerLogHelper::PushLogInfo(std::string content) {
    if (content.empty()) return;
    std::vector<Entry> entries;
    entries.push_back(Entry{std::move(content)});
    Upload(std::move(entries), 0);
}

void ServerLogHelper::Upload(std::vector<Entry> entries, std::size_t dropped) {
    Framework::Http::IHttpManager* http = mUrl.empty() ? nullptr : HttpManager();
    std::string body = dropped > 0 ? DroppedLine(dropped) : std::string();
    // Built before the entries are moved into the batch. The texts are joined without a separator.
    for (const Entry& entry : entries) body += entry.text;

    std::uint64_t id = 0;
    {
        std::lock_guard lock(mMutex);
        // While a retry wait runs or no manager is available, the entries go back to the front of
        // the cache.
        if (http == nullptr || mDestroyed || WaitingLocked(NowNs())) {
            ReturnLocked(std::move(entries), dropped);
            return;
        }
        // Batches can finish in any order, so Uploaded finds its own by id and not by position.
        id = ++mLastBatchId;
        // Recorded first: the manager may complete the request before Request returns.
        mInFlightBytes += Bytes(entries);
        mInFlight.push_back(Batch{id, std::move(entries), dropped});
    }

    auto* request = Framework::Http::HttpRequestParam::Create("POST", std::nullopt, body,
                                                              Framework::Http::HttpResponseType::Text,
                                                              kUploadTimeoutSeconds);
    Framework::Http::IHttpHandle* handle = nullptr;
    try {
        handle = http->Request(mUrl, request);
    } catch (...) {
        // The batch is settled as failed before the exception goes on, otherwise it would stay in
        // flight and keep using up the byte limit.
        Uploaded(id, true);
        throw;
    }
    if (handle == nullptr) {
        Uploaded(id, true);
        return;
    }
    handle->AddCompleted([weak = weak_from_this(), id](Framework::Http::IHttpHandle* done) {
        // Read before Release, after which the handle must not be touched. Release comes before
        // the weak check, so it also happens when the helper is gone.
        const bool failed = !done->Error().empty();
        done->Release();
        if (auto self = weak.lock()) self->Uploaded(id, failed);
    });
}

void ServerLogHelper::Uploaded(std::uint64_t id, bool failed) {
    bool letFileGo = false;
    std::int64_t retryMs = 0;
    {
        std::lock_guard lock(mMutex);
        // After Destroy the batch is in the saved file already.
        if (mDestroyed) return;
        const auto it = std::find_if(mInFlight.begin(), mInFlight.end(), [id](const Batch& b) { return b.id == id; });
        // A batch that was already settled is no longer found, so a second call changes nothing.
        if (it == mInFlight.end()) return;
        Batch batch = std::move(*it);
        mInFlight.erase(it);
        // Subtracted before ReturnLocked adds the same bytes to the cache; counted twice, they
        // could make the trim drop entries that fit.
        mInFlightBytes -= Bytes(batch.entries);
        if (failed) {
            ReturnLocked(std::move(batch.entries), batch.dropped);
            // A failing service is not sent everything again at once.
            mRetryDelayMs = mRetryDelayMs == 0 ? kFirstRetryMs : std::min(mRetryDelayMs * 2, kMaxRetryMs);
            // Milliseconds to nanoseconds: a delay of 1000 puts the end 1,000,000,000 ns ahead.
            mRetryAtNs = NowNs() + mRetryDelayMs * 1'000'000;
            // One timer at a time: if one is pending, RetryDue reads the new end time and waits
            // for the rest.
            if (!std::exchange(mRetryScheduled, true)) retryMs = mRetryDelayMs;
        } else {
            mRetryDelayMs = 0;
            mRetryAtNs = 0;
            // The saved file is removed only once a batch with its entry was accepted; until then
            // it remains as the copy on disk.
            letFileGo = std::any_of(batch.entries.begin(), batch.entries.end(), [](const Entry& e) { return e.saved; });
        }
    }
    if (retryMs > 0) ScheduleRetry(retryMs);
    if (letFileGo) RemoveSavedFile();
}

// A delay of 0 means that no failure has followed the last success.
bool ServerLogHelper::WaitingLocked(std::int64_t nowNs) const noexcept { return mRetryDelayMs > 0 && nowNs < mRetryAtNs; }

void ServerLogHelper::ScheduleRetry(std::int64_t milliseconds) {
    auto retry = [weak = weak_from_this()] {
        if (auto self = weak.lock()) self->RetryDue();
    };
    if (Engine::IsMainThread()) {
        Engine::AfterDelay(milliseconds, std::move(retry));
    } else {
        // AfterDelay is called on the main thread only, so from elsewhere the wait starts when the
        // posted task runs.
        Engine::PostToMainThread([milliseconds, retry = std::move(retry)]() mutable {
            Engine::AfterDelay(milliseconds, std::move(retry));
        });
    }
}

void ServerLogHelper::RetryDue() {
    std::int64_t remainingMs = 0;
    {
        std::lock_guard lock(mMutex);
        // Cleared first, so a failure of the flush below can schedule the next retry.
        mRetryScheduled = false;
        if (mDestroyed) return;
        // A later failure may have moved the end of the wait.
        const std::int64_t remainingNs = mRetryAtNs - NowNs();
        if (mRetryDelayMs > 0 && remainingNs > 0) {
            // Rounds up: 1 ns left gives 1 ms and 1,500,000 ns give 2 ms, so a short remainder
            // does not become 0 and end the wait early.
            remainingMs = (remainingNs + 999'999) / 1'000'000;
            mRetryScheduled = true;
        }
    }
    if (remainingMs > 0) {
        ScheduleRetry(remainingMs);
        return;
    }
    Flush();
}

void ServerLogHelper::RemoveSavedFile() const {
    // Errors are ignored; either file may well not exist.
    std::error_code ignored;
    fs::remove(mExceptionCachePath, ignored);
    fs::remove(mExceptionCountPath, ignored);
}

void ServerLogHelper::InitDone() {
    {
        std::lock_guard lock(mMutex);
        if (mDestroyed || mSavedFileRead) return;
        // Set under the lock, so neither a second call nor Destroy reads the file again.
        mSavedFileRead = true;
    }
    SavedFile saved = ReadSavedFile();
    if (!saved.entry) {
        // The file was too large to use, but its entries still appear in the next dropped notice.
        if (saved.dropped > 0) {
            std::lock_guard lock(mMutex);
            mDropped += saved.dropped;
        }
        return;
    }
    if (saved.entry->text.empty()) {
        RemoveSavedFile();
        return;
    }
    std::vector<Entry> entries;
    entries.push_back(std::move(*saved.entry));
    // The file stays on disk for now; Uploaded removes it after success.
    Upload(std::move(entries), 0);
}

void ServerLogHelper::Destroy() {
    // Stops console messages from feeding the cache before the rest is collected.
    mConsoleSubscription.Reset();
    std::deque<Entry> unsent;
    std::size_t dropped = 0;
    bool readSavedFile = false;
    {
        std::lock_guard lock(mMutex);
        if (mDestroyed) return;
        mDestroyed = true;
        readSavedFile = !std::exchange(mSavedFileRead, true);
        // Batches without an answer count as unsent and go ahead of the cached entries.
        for (Batch& batch : mInFlight) {
            for (Entry& entry : batch.entries) unsent.push_back(std::move(entry));
            dropped += batch.dropped;
        }
        mInFlight.clear();
        mInFlightBytes = 0;
        for (Entry& entry : mLogContentCaches) unsent.push_back(std::move(entry));
        mLogContentCaches.clear();
        mCachedBytes = 0;
        dropped += std::exchange(mDropped, 0);
    }
    // Start-up ended before InitDone: what the previous run saved is still unsent.
    if (readSavedFile) {
        SavedFile saved = ReadSavedFile();
        dropped += saved.dropped;
        // Placed in front as the oldest entry, which also makes it the first to go if the limit is
        // exceeded.
        if (saved.entry && !saved.entry->text.empty()) unsent.push_front(std::move(*saved.entry));
    }

    std::size_t bytes = Bytes(unsent);
    // The notice counts towards the limit and is measured anew on each pass, since dropping an
    // entry can create it or lengthen its number, as from 9 to 10.
    while (!unsent.empty() && bytes + (dropped > 0 ? DroppedLine(dropped).size() : 0) > mMaxCacheBytes) {
        bytes -= unsent.front().text.size();
        // An entry read from the file can stand for many, so its count is added and not 1.
        dropped += unsent.front().count;
        unsent.pop_front();
    }
    std::string text = dropped > 0 ? DroppedLine(dropped) : std::string();
    std::size_t count = 0;
    for (const Entry& entry : unsent) {
        text += entry.text;
        count += entry.count;
    }

    std::error_code error;
    fs::create_directories(mExceptionFolder, error);
    if (error) {
        throw Framework::FrameworkException(fmt::format("Cannot create \"{}\": {}", mExceptionFolder, error.message()));
    }
    if (text.empty()) return;
    Framework::IO::ReplaceFile(mExceptionCachePath, text, mBeforeReplace);
    // Text that holds only the notice has a count of 0; it is written as 1 because ReadSavedFile
    // accepts only numbers above zero.
    Framework::IO::ReplaceFile(mExceptionCountPath, std::to_string(std::max<std::size_t>(count, 1)));
}

// Returns an entry when the file was read, nothing when it does not exist, and only a dropped
// count when it exceeds the limit. Other read failures throw.
ServerLogHelper::SavedFile ServerLogHelper::ReadSavedFile() const {
    std::size_t count = 1;
    std::error_code error;
    if (auto written = Framework::IO::ReadWholeFile(mExceptionCountPath, error)) {
        std::size_t parsed = 0;
        const auto [end, failure] = std::from_chars(written->data(), written->data() + written->size(), parsed);
        // The whole content must be a positive number: "12" gives 12, while "12x", "0" or an empty
        // file leave the count at 1.
        if (failure == std::errc() && end == written->data() + written->size() && parsed > 0) count = parsed;
    }
    std::size_t cap = 0;
    {
        std::lock_guard lock(mMutex);
        cap = mMaxCacheBytes;
    }
    // An error other than a missing file is left to the read below, which reports it.
    const auto size = fs::file_size(mExceptionCachePath, error);
    if (error == std::errc::no_such_file_or_directory) return {};
    if (!error && size > cap) {
        // Never written so large by this sink: damaged or foreign.
        RemoveSavedFile();
        return {std::nullopt, count};
    }
    auto text = Framework::IO::ReadWholeFile(mExceptionCachePath, error);
    if (!text) {
        // The file can disappear between the size check and the read; that counts as nothing
        // saved.
        if (error == std::errc::no_such_file_or_directory) return {};
        throw Framework::FrameworkException(
            fmt::format("Cannot read \"{}\": {}", mExceptionCachePath, error.message()));
    }
    // The true marks the entry as saved, which is what lets Uploaded delete the file.
    return {Entry{std::move(*text), true, count}, 0};
}

void ServerLogHelper::SetServerUrl(std::string url) { mUrl = std::move(url); }

void ServerLogHelper::SetMaxCacheBytes(std::size_t bytes) {
    std::lock_guard lock(mMutex);
    mMaxCacheBytes = bytes;
    // A lower limit takes effect at once, dropping the oldest cached entries.
    TrimLocked();
}

std::size_t ServerLogHelper::CachedCount() const {
    std::lock_guard lock(mMutex);
    return mLogContentCaches.size();
}

void ServerLogHelper::SetBeforeReplaceHook(std::function<void()> hook) { mBeforeReplace = std::move(hook); }

void ServerLogHelper::PushLocked(Entry entry) {
    mCachedBytes += entry.text.size();
    mLogContentCaches.push_back(std::move(entry));
    // Trimming follows the insert, so an entry that alone exceeds the limit is removed again and
    // counted as dropped.
    TrimLocked();
}

void ServerLogHelper::ReturnLocked(std::vector<Entry> entries, std::size_t dropped) {
    // Backwards with push_front keeps the order: A and B returned to a cache holding C give A, B,
    // C.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        mCachedBytes += it->text.size();
        mLogContentCaches.push_front(std::move(*it));
    }
    mDropped += dropped;
    TrimLocked();
}

void ServerLogHelper::TrimLocked() {
    // Batches in flight are held until answered: they count as well.
    while (!mLogContentCaches.empty() && mCachedBytes + mInFlightBytes > mMaxCacheBytes) {
        // Only cached entries can be freed: with a limit of 1000 and 700 bytes in flight, the
        // cache is cut to at most 300.
        mCachedBytes -= mLogContentCaches.front().text.size();
        mDropped += mLogContentCaches.front().count;
        mLogContentCaches.pop_front();
    }
}

std::string ServerLogHelper::DroppedLine(std::size_t dropped) const {
    // The newline separates the notice from the first entry that Upload or Destroy appends.
    return FormatLogLine(LogLevel::Warning, fmt::format("{} earlier log entries were dropped.", dropped)) + "\n";
}

}  // namespace EngineFramework
