#pragma once

#include "framework/log/ILogHelper.h"

#include <mutex>
#include <string>
#include <vector>

namespace EngineFramework {

// Framework messages appended as lines to "runtime_log.log" in the
// application's persistent folder (in the editor, "Logs/" under the working
// folder). Every line is written as it comes. Callable from any thread;
// failures to open or write the file reach the caller.
class FileLogHelper final : public Framework::ILogHelper {
public:
    FileLogHelper() = default;
    ~FileLogHelper() override;
    FileLogHelper(const FileLogHelper&) = delete;
    FileLogHelper& operator=(const FileLogHelper&) = delete;

    // An unknown level writes an empty line.
    void Log(Framework::LogLevel level, std::string_view message) override;
    // A Fatal line with the exception's type, message and stack.
    void LogException(const std::exception& exception) override;
    void InitDone() override {}
    // Writes what is cached and closes the file.
    void Destroy() override;

    static std::string GetLogFilePath();
    void Flush();
    void AddOneNewLog(std::string line);

private:
    void FlushLocked();
    void CloseLocked();

    std::mutex mMutex;
    // The number of cached lines at which they are written; 0 writes each at once.
    int mCacheCount = 0;
    std::vector<std::string> mLogContentCaches;
    // Kept open between lines; reopened when the log's path changes.
    int mFd = -1;
    std::string mOpenPath;
};

}  // namespace EngineFramework
