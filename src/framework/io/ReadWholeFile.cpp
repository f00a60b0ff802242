/*
 * Reads a file into a string or byte vector through a fixed chunk on the stack, until the system
 * reports the end. Failures come back as an empty optional with the system's error code, not as
 * exceptions.
 */
#include "framework/io/ReadWholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace Framework::IO {

namespace {

// Owns the descriptor, so that each return, and an exception from a growing buffer, closes it.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) noexcept : mFd(fd) {}
    ~FileDescriptor() {
        if (mFd >= 0) ::close(mFd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int Get() const noexcept { return mFd; }

private:
    int mFd;
};

}  // namespace

template <WholeFileBuffer Buffer>
std::optional<Buffer> ReadWholeFile(const std::filesystem::path& file, std::error_code& error) {
    error.clear();
    const FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0) {
        error.assign(errno, std::generic_category());
        return std::nullopt;
    }
    Buffer content;
    // Only a hint: the file may change, and some report no size at all.
    struct stat status {};
    if (::fstat(fd.Get(), &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0) {
        content.reserve(static_cast<std::size_t>(status.st_size));
    }
    char chunk[16384];
    for (;;) {
        // A short read does not end the loop; only 0 does. A 40000-byte file may arrive as 16384,
        // 16384 and 7232 bytes, then 0.
        const auto got = ::read(fd.Get(), chunk, sizeof chunk);
        if (got == 0) return content;
        if (got < 0) {
            if (errno == EINTR) continue;
            error.assign(errno, std::generic_category());
            return std::nullopt;
        }
        content.insert(content.end(), chunk, chunk + got);
    }
}

// The template's body is visible only in this source, so both types the concept admits are
// instantiated here for callers elsewhere to link to.
template std::optional<std::string> ReadWholeFile(const std::filesystem::path&, std::error_code&);
template std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::filesystem::path&, std::error_code&);

}  // namespace Framework::IO
