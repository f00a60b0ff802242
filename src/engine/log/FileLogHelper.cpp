/*
 * Appends log lines to a file through a POSIX descriptor that stays open between writes. Log and
 * LogException format a line and pass it to AddOneNewLog, which caches it and flushes at the
 * threshold. Cache, descriptor and open path are guarded by mMutex; methods ending in Locked
 * expect the caller to hold it.
 */
#include "engine/log/FileLogHelper.h"

#include "engine/log/LogLine.h"
#include "framework/base/Exceptions.h"
#include "framework/io/ReplaceFile.h"
#include "platform/engine/services/app/Application.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>
#include <utility>

namespace EngineFramework {

namespace {

[[noreturn]] void ThrowIo(std::string_view what, const std::string& path, int error) {
    throw Framework::FrameworkException(fmt::format("{} \"{}\": {}", what, path, std::strerror(error)));
}

}  // namespace

FileLogHelper::~FileLogHelper() {
    std::lock_guard lock(mMutex);
    CloseLocked();
}

std::string FileLogHelper::GetLogFilePath() {
    if (Engine::Application::IsEditor()) return (std::filesystem::absolute("Logs") / "runtime_log.log").string();
    return Engine::Application::PersistentDataPath() + "/runtime_log.log";
}

void FileLogHelper::Log(Framework::LogLevel level, std::string_view message) {
    AddOneNewLog(FormatLogLine(level, message));
}

void FileLogHelper::LogException(const std::exception& exception) {
    AddOneNewLog(FormatLogLine(Framework::LogLevel::Fatal, ExceptionFullText(exception)));
}

void FileLogHelper::AddOneNewLog(std::string line) {
    std::lock_guard lock(mMutex);
    mLogContentCaches.push_back(std::move(line));
    // The size is at least 1 after the push, so a count of 0 flushes at once, while 3 would flush
    // on the third line.
    if (static_cast<std::ptrdiff_t>(mLogContentCaches.size()) >= mCacheCount) FlushLocked();
}

void FileLogHelper::Flush() {
    std::lock_guard lock(mMutex);
    FlushLocked();
}

void FileLogHelper::Destroy() {
    std::lock_guard lock(mMutex);
    FlushLocked();
    CloseLocked();
}

void FileLogHelper::FlushLocked() {
    if (mLogContentCaches.empty()) return;
    // Taken out first: lines whose write failed are reported, not written twice.
    const std::vector<std::string> lines = std::exchange(mLogContentCaches, {});
    const std::string path = GetLogFilePath();
    if (mFd < 0 || path != mOpenPath) {
        CloseLocked();
        std::error_code ignored;
        // An error here is ignored because the open below then fails and reports it.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
        // O_APPEND keeps earlier content and puts each write at the end of the file.
        mFd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (mFd < 0) ThrowIo("Cannot open the log file", path, errno);
        mOpenPath = path;
    }
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += '\n';
    }
    Framework::IO::WriteAll(mFd, text, path);
}

void FileLogHelper::CloseLocked() {
    if (mFd >= 0) ::close(mFd);
    // With -1 a second close does nothing, and a line logged after Destroy reopens the file.
    mFd = -1;
    mOpenPath.clear();
}

}  // namespace EngineFramework
