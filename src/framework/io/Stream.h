#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace Framework::IO {

enum class SeekOrigin { Begin = 0, Current = 1, End = 2 };

// A sequence of bytes with a position. Readers and writers that know the
// concrete stream reach its bytes directly; the virtual operations serve
// those that do not.
class Stream {
public:
    virtual ~Stream() = default;

    virtual bool CanRead() const = 0;
    virtual bool CanWrite() const = 0;
    virtual bool CanSeek() const = 0;
    virtual std::int64_t Length() const = 0;
    virtual std::int64_t Position() const = 0;
    virtual void SetPosition(std::int64_t position) = 0;
    virtual std::int64_t Seek(std::int64_t offset, SeekOrigin origin) = 0;
    virtual void SetLength(std::int64_t length) = 0;
    // Copies up to buffer.size() bytes from the position; returns how many
    // were copied, 0 at the end.
    virtual std::size_t Read(std::span<std::uint8_t> buffer) = 0;
    virtual void Write(std::span<const std::uint8_t> buffer) = 0;
    virtual void Flush() {}

protected:
    Stream() = default;
    Stream(const Stream&) = default;
    Stream& operator=(const Stream&) = default;
};

}  // namespace Framework::IO
