/*
 * Captures log output in memory so a test can assert on it. The scoped guard installs a recording
 * sink as the log's helper, the log feeds it, and the test reads the results through Sink().
 * Messages and exceptions go to separate lists under one mutex, so logging from several threads
 * does not corrupt them.
 */
#pragma once

#include "framework/log/ILogHelper.h"
#include "framework/log/Log.h"
#include "framework/base/Exceptions.h"

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace Framework::Testing {

// A log sink that keeps what it receives, for tests.
class RecordingLogHelper : public ILogHelper {
public:
    struct Entry {
        LogLevel level;
        std::string message;
    };

    void Log(LogLevel level, std::string_view message) override {
        std::lock_guard lock(mMutex);
        // The view is copied into a string because its characters may be gone once the call
        // returns.
        mEntries.push_back({level, std::string(message)});
    }
    void LogException(const std::exception& exception) override {
        std::lock_guard lock(mMutex);
        // Only the text is kept, as the exception object belongs to the caller.
        mExceptions.emplace_back(exception.what());
    }
    void InitDone() override { ++mInitDoneCalls; }
    void Destroy() override { ++mDestroyCalls; }

    // Returns a copy made under the lock, so a test can walk it while other threads go on logging.
    // Entries logged later need a new call.
    std::vector<Entry> Entries() const {
        std::lock_guard lock(mMutex);
        return mEntries;
    }
    std::vector<std::string> Exceptions() const {
        std::lock_guard lock(mMutex);
        return mExceptions;
    }
    int InitDoneCalls() const { return mInitDoneCalls; }
    int DestroyCalls() const { return mDestroyCalls; }

private:
    // Mutable so that the const readers can lock it.
    mutable std::mutex mMutex;
    std::vector<Entry> mEntries;
    std::vector<std::string> mExceptions;
    int mInitDoneCalls = 0;
    int mDestroyCalls = 0;
};

// Registers a recording sink for the scope of a test and drops all sinks
// afterwards.
class ScopedRecordingLog {
public:
    ScopedRecordingLog() : mSink(std::make_shared<RecordingLogHelper>()) {
        // Drops sinks left from earlier, so nothing but the recorder is registered when the test
        // starts.
        Framework::Log::Destroy();
        Framework::Log::AddLogHelper(mSink);
    }
    ~ScopedRecordingLog() { Framework::Log::Destroy(); }
    ScopedRecordingLog(const ScopedRecordingLog&) = delete;
    ScopedRecordingLog& operator=(const ScopedRecordingLog&) = delete;

    RecordingLogHelper& Sink() { return *mSink; }

private:
    // Shared with the log, so Sink() stays valid even if the log lets go of its helpers during the
    // test.
    std::shared_ptr<RecordingLogHelper> mSink;
};

}  // namespace Framework::Testing
