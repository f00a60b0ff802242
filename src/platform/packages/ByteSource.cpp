/*
 * Serves reads at given offsets from memory or from an open file, optionally starting partway into
 * it. A read either fills the whole output or raises FormatException through Short; the range is
 * checked before any byte is copied. FileSource fixes its size when it opens, and ReadFileBytes
 * uses it to load a whole file.
 */
#include "platform/packages/ByteSource.h"

#include "framework/base/Exceptions.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace Packages {
namespace {

[[noreturn]] void Short(const std::string& name, std::uint64_t offset, std::size_t count) {
    throw Framework::FormatException(name + ": " + std::to_string(count) + " bytes at offset " +
                                     std::to_string(offset) + " lie past the end");
}

}  // namespace

MemorySource::MemorySource(std::span<const std::uint8_t> bytes, std::string name)
    : mBytes(bytes), mName(std::move(name)) {}

void MemorySource::ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const {
    // Written without adding offset and size, which could overflow: with 10 bytes, offset 8 leaves
    // 2, so a read of 3 fails.
    if (offset > mBytes.size() || out.size() > mBytes.size() - offset) Short(mName, offset, out.size());
    if (!out.empty()) std::memcpy(out.data(), mBytes.data() + offset, out.size());
}

FileSource::FileSource(const std::filesystem::path& file, std::uint64_t offset)
    : mOffset(offset), mName(file.filename().string()) {
    mFd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (mFd < 0) throw Framework::FormatException(mName + ": cannot open (" + std::strerror(errno) + ")");
    struct stat info {};
    // The failure paths close the descriptor themselves, because the destructor does not run when
    // a constructor throws.
    if (::fstat(mFd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(mFd);
        throw Framework::FormatException(mName + ": not a regular file");
    }
    const auto size = static_cast<std::uint64_t>(info.st_size);
    if (offset > size) {
        ::close(mFd);
        throw Framework::FormatException(mName + ": shorter than its offset " + std::to_string(offset));
    }
    // An offset equal to the file size gives a valid, empty source.
    mSize = size - offset;
}

FileSource::~FileSource() {
    if (mFd >= 0) ::close(mFd);
}

void FileSource::ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const {
    if (offset > mSize || out.size() > mSize - offset) Short(mName, offset, out.size());
    std::size_t done = 0;
    while (done < out.size()) {
        // pread takes its own position and leaves the descriptor's alone, so concurrent reads do
        // not disturb each other. It may return fewer bytes than asked, hence the loop.
        const ssize_t n = ::pread(mFd, out.data() + done, out.size() - done, static_cast<off_t>(mOffset + offset + done));
        if (n < 0 && errno == EINTR) continue;
        // Zero means the file has shrunk since it was opened; stopping here avoids looping
        // forever.
        if (n <= 0) Short(mName, offset, out.size());
        done += static_cast<std::size_t>(n);
    }
}

std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& file) {
    FileSource source(file);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(source.Size()));
    source.ReadAt(0, bytes);
    return bytes;
}

}  // namespace Packages
