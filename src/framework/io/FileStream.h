#pragma once

#include "framework/io/Stream.h"

#include <filesystem>
#include <string>

namespace Framework::IO {

enum class FileMode : std::uint8_t { CreateNew, Create, Open, OpenOrCreate, Truncate, Append };
enum class FileAccess : std::uint8_t { Read = 1, Write = 2, ReadWrite = 3 };
// Other processes' sharing is not enforced on this platform; kept for the callers' signatures.
enum class FileShare : std::uint8_t { None = 0, Read = 1, Write = 2, ReadWrite = 3 };

// A stream over a file. Opening a missing file for reading raises
// FileNotFoundException naming it; other failures raise
// InvalidOperationException with the system's reason.
class FileStream : public Stream {
public:
    FileStream(const std::filesystem::path& path, FileMode mode);
    FileStream(const std::filesystem::path& path, FileMode mode, FileAccess access, FileShare share = FileShare::Read);
    ~FileStream() override;
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    bool CanRead() const override;
    bool CanSeek() const override { return mFd >= 0; }
    bool CanWrite() const override;
    std::int64_t Length() const override;
    std::int64_t Position() const override;
    void SetPosition(std::int64_t position) override;
    std::int32_t Read(std::span<std::uint8_t> buffer, std::int32_t offset, std::int32_t count) override;
    void Write(std::span<const std::uint8_t> buffer, std::int32_t offset, std::int32_t count) override;
    std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;
    void SetLength(std::int64_t length) override;
    void Flush() override;
    void Close() override;

    const std::string& Name() const noexcept { return mName; }

private:
    void CheckOpen() const;

    int mFd = -1;
    FileAccess mAccess = FileAccess::Read;
    std::string mName;
};

}  // namespace Framework::IO
