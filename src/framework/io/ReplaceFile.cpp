/*
 * Replaces a file by writing a temporary one next to it and renaming that into place.
 * TemporaryFile owns both the descriptor and the name until each is given up, so a failure at any
 * step before the rename closes and deletes it and leaves the old file as it was.
 */
#include "framework/io/ReplaceFile.h"

#include "framework/base/Exceptions.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace Framework::IO {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void ThrowIo(const std::string& what, const fs::path& path, int error) {
    throw FrameworkException(fmt::format("{} \"{}\": {}", what, path.string(), std::strerror(error)));
}

// Makes the rename itself durable.
void SyncFolder(const fs::path& folder) {
    // A file given without a folder part has an empty parent path, which means the current folder.
    // Failures are ignored, since the new file is already in place by now.
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Removes the temporary file unless it was renamed into place.
class TemporaryFile {
public:
    // Sharing the target's folder keeps the rename within one file system. mkstemp overwrites the
    // X characters in mPath, which then holds the real name.
    explicit TemporaryFile(const fs::path& target) : mPath(target.string() + ".tmp-XXXXXX") {
        mFd = ::mkstemp(mPath.data());
        if (mFd < 0) ThrowIo("Cannot create a temporary file for", target, errno);
    }
    ~TemporaryFile() {
        if (mFd >= 0) ::close(mFd);
        if (!mPath.empty()) ::unlink(mPath.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    int Fd() const { return mFd; }
    const std::string& Path() const { return mPath; }

    void Close() {
        // The descriptor is given up before closing, so the destructor does not close it again
        // when this raises.
        const int fd = std::exchange(mFd, -1);
        if (::close(fd) != 0) ThrowIo("Cannot close", mPath, errno);
    }
    void RenameTo(const fs::path& target) {
        if (::rename(mPath.c_str(), target.c_str()) != 0) ThrowIo("Cannot replace", target, errno);
        // An empty path tells the destructor that there is nothing left to delete.
        mPath.clear();
    }

private:
    std::string mPath;
    int mFd = -1;
};

}  // namespace

void WriteAll(int fd, std::string_view bytes, const fs::path& path) {
    while (!bytes.empty()) {
        const auto written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            ThrowIo("Cannot write", path, errno);
        }
        // If 4 of 10 bytes were taken, the next round offers the remaining 6.
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void ReplaceFile(const fs::path& file, std::string_view bytes, const std::function<void()>& beforeReplace) {
    const fs::path folder = file.parent_path();
    if (!folder.empty()) {
        std::error_code ec;
        fs::create_directories(folder, ec);
        if (ec) ThrowIo("Cannot create the folder of", file, ec.value());
    }
    TemporaryFile temporary(file);
    WriteAll(temporary.Fd(), bytes, temporary.Path());
    // The contents must reach the disk before the rename, or a crash could leave the final name on
    // an incomplete file.
    if (::fsync(temporary.Fd()) != 0) ThrowIo("Cannot flush", temporary.Path(), errno);
    temporary.Close();
    // An exception from the callback also leaves the old file untouched and removes the temporary
    // one.
    if (beforeReplace) beforeReplace();
    temporary.RenameTo(file);
    SyncFolder(folder);
}

}  // namespace Framework::IO
