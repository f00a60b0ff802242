/*
 * Implements a stream straight on a POSIX file descriptor, with no buffer of its own, plus the
 * range check that streams share. The constructor turns mode and access into open flags. From then
 * on a non-negative descriptor is what marks the stream as open, and reads, writes and seeks share
 * the one position the system keeps for it. Read and Write check the range first, then that the
 * file is open, then the access.
 */
#include "framework/io/FileStream.h"

#include "framework/base/Exceptions.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace Framework::IO {

void Stream::CheckRange(std::size_t bufferSize, std::int32_t offset, std::int32_t count) {
    // The offset is tested before the subtraction, which therefore cannot wrap, and no sum is
    // formed that could overflow. With 10 bytes, offset 8 and count 3, 3 > 10 - 8 raises; offset
    // 10 with count 0 passes.
    if (offset < 0 || count < 0 || static_cast<std::size_t>(offset) > bufferSize ||
        static_cast<std::size_t>(count) > bufferSize - static_cast<std::size_t>(offset)) {
        throw ArgumentOutOfRangeException("Offset and length were out of bounds for the array.");
    }
}

FileStream::FileStream(const std::filesystem::path& path, FileMode mode)
    : FileStream(path, mode, mode == FileMode::Append ? FileAccess::Write : FileAccess::ReadWrite) {}

FileStream::FileStream(const std::filesystem::path& path, FileMode mode, FileAccess access, FileShare)
    : mAccess(access), mName(path.string()) {
    int flags = O_CLOEXEC;
    switch (access) {
        case FileAccess::Read: flags |= O_RDONLY; break;
        case FileAccess::Write: flags |= O_WRONLY; break;
        case FileAccess::ReadWrite: flags |= O_RDWR; break;
    }
    switch (mode) {
        case FileMode::CreateNew: flags |= O_CREAT | O_EXCL; break;
        case FileMode::Create: flags |= O_CREAT | O_TRUNC; break;
        case FileMode::Open: break;
        case FileMode::OpenOrCreate: flags |= O_CREAT; break;
        case FileMode::Truncate: flags |= O_TRUNC; break;
        // O_APPEND makes the system put each write at the current end of the file, whatever
        // position Seek set before.
        case FileMode::Append: flags |= O_CREAT | O_APPEND; break;
    }
    // The permission bits matter only when this call creates the file, and the process's umask
    // narrows them.
    mFd = ::open(path.c_str(), flags, 0644);
    if (mFd < 0) {
        // Saved first, since building the message may change errno.
        const int error = errno;
        if (error == ENOENT) throw FileNotFoundException("Could not find file '" + mName + "'.");
        throw InvalidOperationException("Could not open file '" + mName + "': " + std::strerror(error));
    }
    struct stat info {};
    // A directory can be opened read-only, so the type is checked here. The destructor does not
    // run when a constructor throws, so this branch must close the descriptor itself.
    if (::fstat(mFd, &info) != 0 || S_ISDIR(info.st_mode)) {
        ::close(mFd);
        mFd = -1;
        throw InvalidOperationException("'" + mName + "' is not a file.");
    }
}

FileStream::~FileStream() { Close(); }

void FileStream::CheckOpen() const {
    if (mFd < 0) throw InvalidOperationException("Cannot access a closed file.");
}

// The access values act as bits: ReadWrite is 3, so it passes both the & 1 here and the & 2 in
// CanWrite.
bool FileStream::CanRead() const { return mFd >= 0 && (static_cast<int>(mAccess) & 1) != 0; }
bool FileStream::CanWrite() const { return mFd >= 0 && (static_cast<int>(mAccess) & 2) != 0; }

std::int64_t FileStream::Length() const {
    CheckOpen();
    struct stat info {};
    if (::fstat(mFd, &info) != 0) throw InvalidOperationException(std::strerror(errno));
    return info.st_size;
}

std::int64_t FileStream::Position() const {
    CheckOpen();
    return ::lseek(mFd, 0, SEEK_CUR);
}

void FileStream::SetPosition(std::int64_t position) { Seek(position, SeekOrigin::Begin); }

std::int32_t FileStream::Read(std::span<std::uint8_t> buffer, std::int32_t offset, std::int32_t count) {
    CheckRange(buffer.size(), offset, count);
    CheckOpen();
    if (!CanRead()) throw NotSupportedException("Stream does not support reading.");
    std::int32_t done = 0;
    // Goes on after short reads, so fewer than `count` bytes come back only at the end of the
    // file.
    while (done < count) {
        const ssize_t n = ::read(mFd, buffer.data() + offset + done, static_cast<std::size_t>(count - done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw InvalidOperationException("Could not read '" + mName + "': " + std::strerror(errno));
        if (n == 0) break;
        done += static_cast<std::int32_t>(n);
    }
    return done;
}

void FileStream::Write(std::span<const std::uint8_t> buffer, std::int32_t offset, std::int32_t count) {
    CheckRange(buffer.size(), offset, count);
    CheckOpen();
    if (!CanWrite()) throw NotSupportedException("Stream does not support writing.");
    std::int32_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(mFd, buffer.data() + offset + done, static_cast<std::size_t>(count - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw InvalidOperationException("Could not write '" + mName + "': " + std::strerror(errno));
        done += static_cast<std::int32_t>(n);
    }
}

std::int64_t FileStream::Seek(std::int64_t offset, SeekOrigin origin) {
    CheckOpen();
    const int whence = origin == SeekOrigin::Begin ? SEEK_SET : origin == SeekOrigin::Current ? SEEK_CUR : SEEK_END;
    const off_t position = ::lseek(mFd, static_cast<off_t>(offset), whence);
    if (position < 0) throw ArgumentOutOfRangeException("An attempt was made to move the position before the beginning of the stream.");
    return position;
}

void FileStream::SetLength(std::int64_t length) {
    CheckOpen();
    if (!CanWrite()) throw NotSupportedException("Stream does not support writing.");
    if (length < 0 || ::ftruncate(mFd, static_cast<off_t>(length)) != 0) {
        throw ArgumentOutOfRangeException("Length must be non-negative.");
    }
}

// Nothing is held back here to flush: Write has already handed its bytes to the system.
void FileStream::Flush() { CheckOpen(); }

// Resetting the descriptor to -1 makes a second call, such as the destructor's after an explicit
// Close, do nothing.
void FileStream::Close() {
    if (mFd >= 0) ::close(mFd);
    mFd = -1;
}

}  // namespace Framework::IO
