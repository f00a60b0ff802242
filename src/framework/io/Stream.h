#pragma once

#include <cstdint>
#include <span>

namespace Framework::IO {

enum class SeekOrigin : std::uint8_t { Begin, Current, End };

// A sequence of bytes read, written and sought through one position. Not
// safe for concurrent use: one reader at a time.
class Stream {
public:
    virtual ~Stream() = default;

    virtual bool CanRead() const = 0;
    virtual bool CanSeek() const = 0;
    virtual bool CanWrite() const = 0;
    virtual std::int64_t Length() const = 0;
    virtual std::int64_t Position() const = 0;
    virtual void SetPosition(std::int64_t position) = 0;

    // Reads up to `count` bytes into buffer[offset...]; returns how many,
    // 0 at the end. Raises ArgumentOutOfRangeException when the range does
    // not lie inside `buffer`.
    virtual std::int32_t Read(std::span<std::uint8_t> buffer, std::int32_t offset, std::int32_t count) = 0;
    virtual void Write(std::span<const std::uint8_t> buffer, std::int32_t offset, std::int32_t count) = 0;
    virtual std::int64_t Seek(std::int64_t offset, SeekOrigin origin) = 0;
    virtual void SetLength(std::int64_t length) = 0;
    virtual void Flush() = 0;
    virtual void Close() = 0;

protected:
    // The shared argument check of Read and Write.
    static void CheckRange(std::size_t bufferSize, std::int32_t offset, std::int32_t count);
};

}  // namespace Framework::IO
